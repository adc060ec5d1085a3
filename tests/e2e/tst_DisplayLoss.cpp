// The X server going away under the running picker, as when a session ends or its server
// crashes: the process must end as Qt ends a client whose display is gone, with exit code 1, and
// never by a crash signal, whether the panel was hidden or shown with its keyboard grabs held,
// and whether the server crashed or shut down in order.
//
// Qt's connection and the input services' own connection both see the server go. Qt's, on
// noticing, prints "The X11 connection broke" and exits; the input services log their loss when
// they notice first. Which one notices first is up to the scheduler, so the log line of ours is
// checked for its exact text when it is there, and not required.
//
// Qt ends the process from inside its event loop while the emoji are drawn on background threads
// and the catalogue and images are downloaded on the network thread, so a crash there shows only
// at some moments: the server is also ended at random moments of start-up and use, on the
// default catalogue where it is built (its drawing lasts long enough to be hit).
#include "support/PickerSession.h"
#include "x11/support/Xdotool.h"

#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <functional>
#include <vector>

namespace {

const QString kLossLine = QStringLiteral("[X11] Lost the connection to the X server; keyboard taps "
                                         "and event monitors are disabled");
const QString kManifestLoaded = QStringLiteral("[Marblequill] Manifest loaded successfully");

QString catalogueFolder() {
    const QString built = QStringLiteral(MQ_BINARY_DIR "/catalog");
    return QFile::exists(built + QStringLiteral("/manifest.json"))
               ? built
               : QStringLiteral(MQ_FIXTURES_DIR "/catalog-e2e");
}

// The moment, counted from a point of the picker's life, at which the server goes.
struct Moment {
    const char* name;
    // Waits for the point; false when the picker never reached it.
    std::function<bool(AppProcess&)> reach;
    int latestMs;
};

bool ended(AppProcess& app) {
    return QTest::qWaitFor([&] { return !app.isRunning(); }, 10000);
}

} // namespace

class DisplayLossTest : public QObject {
    Q_OBJECT

    QByteArray testDisplay;

private slots:
    void initTestCase() { testDisplay = qgetenv("DISPLAY"); }
    // Each test points DISPLAY at its private server, for the picker and the commands driving it.
    void cleanup() { qputenv("DISPLAY", testDisplay); }

    void theProcessEndsWithQtsExitCodeAndNoCrash_data() {
        QTest::addColumn<bool>("panelShown");
        QTest::addColumn<bool>("serverCrashes");
        QTest::newRow("panel hidden, server killed") << false << true;
        QTest::newRow("panel hidden, server terminated") << false << false;
        QTest::newRow("panel shown with its grabs, server killed") << true << true;
        QTest::newRow("panel shown with its grabs, server terminated") << true << false;
    }

    void theProcessEndsWithQtsExitCodeAndNoCrash() {
        QFETCH(bool, panelShown);
        QFETCH(bool, serverCrashes);
        XvfbServer display;
        QVERIFY(display.start());
        qputenv("DISPLAY", display.display());

        PickerSession session;
        QVERIFY(session.launch());
        if (panelShown)
            QVERIFY(session.pressHotkey() && session.panel().waitUntilShown());

        QVERIFY(serverCrashes ? display.kill() : display.terminate());
        AppProcess& app = session.app();
        QTRY_VERIFY_WITH_TIMEOUT(!app.isRunning(), 10000);

        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 1);
        for (const QString& line : app.lines()) {
            if (line.startsWith(QStringLiteral("[X11]")))
                QCOMPARE(line, kLossLine);
        }
        qInfo("exit code %d; our loss line %s", app.exitCode(),
              app.lines().contains(kLossLine) ? "printed" : "not printed: Qt exited first");
    }

    // While launching (Qt connecting, the panel assembled, the catalogue requested), while the
    // grid's emoji are drawn after the catalogue arrived, and with the panel just shown.
    void aServerEndingAtAnyMomentNeverCrashesThePicker() {
        const std::vector<Moment> moments{
            {"launching", [](AppProcess&) { return true; }, 1500},
            {"drawing", [](AppProcess& app) { return app.waitForLine(kManifestLoaded); }, 600},
            {"shown",
             [](AppProcess& app) {
                 return app.waitForLine(kManifestLoaded) &&
                        Xdotool::key({QStringLiteral("ctrl+super+space")});
             },
             600},
        };
        constexpr int runs = 51;
        const quint32 seed = QRandomGenerator::system()->generate();
        QRandomGenerator random(seed);
        qInfo("seed %u, catalogue %s", seed, qPrintable(catalogueFolder()));
        DataService service(catalogueFolder());
        QVERIFY(service.start());
        QElapsedTimer elapsed;
        elapsed.start();

        for (int run = 0; run < runs; ++run) {
            const Moment& moment = moments[run % moments.size()];
            const int delayMs = random.bounded(moment.latestMs);
            const bool serverCrashes = random.bounded(2) == 0;
            const QByteArray where = QByteArray(moment.name) + " +" + QByteArray::number(delayMs) +
                                     " ms, server " + (serverCrashes ? "killed" : "terminated");
            XvfbServer display;
            QVERIFY2(display.start(), where);
            qputenv("DISPLAY", display.display());
            AppProcess app;
            app.setBaseUrl(service.baseUrl());
            QVERIFY2(app.start() && moment.reach(app), where);
            QTest::qWait(delayMs);
            QVERIFY2(serverCrashes ? display.kill() : display.terminate(), where);
            QVERIFY2(ended(app), where);
            if (app.exitStatus() != QProcess::NormalExit || app.exitCode() != 1)
                qInfo().noquote() << "The picker printed:\n" + app.lines().join('\n');
            QVERIFY2(app.exitStatus() == QProcess::NormalExit, where + " ended by a signal");
            QVERIFY2(app.exitCode() == 1,
                     where + " exit code " + QByteArray::number(app.exitCode()));
        }
        qInfo("%d runs in %lld s", runs, elapsed.elapsed() / 1000);
    }
};

MQ_TEST_MAIN(DisplayLossTest)
#include "tst_DisplayLoss.moc"
