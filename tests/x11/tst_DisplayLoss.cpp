// The X server going away under the running picker, as when a session ends or its server
// crashes: the process must end as Qt ends a client whose display is gone, with exit code 1, and
// never by a crash signal, whether the panel was hidden or shown with its keyboard grabs held,
// and whether the server crashed or shut down in order.
//
// Qt's connection and the input services' own connection both see the server go. Qt's, on
// noticing, prints "The X11 connection broke" and exits; the input services log their loss when
// they notice first. Which one notices first is up to the scheduler, so the log line of ours is
// checked for its exact text when it is there, and not required.
#include "AppProcess.h"
#include "CatalogRoutes.h"
#include "PanelProbe.h"
#include "ScriptedHttpServer.h"
#include "TestEnvironment.h"
#include "XvfbServer.h"
#include "support/Xdotool.h"

#include <QCoreApplication>
#include <QtTest>

namespace {

const QString kLossLine = QStringLiteral("[X11] Lost the connection to the X server; keyboard taps "
                                         "and event monitors are disabled");

} // namespace

class DisplayLossTest : public QObject {
    Q_OBJECT

    ScriptedHttpServer server;
    QByteArray testDisplay;

private slots:
    void initTestCase() {
        QVERIFY(server.listen());
        CatalogRoutes::serve(server, QStringLiteral(MQ_FIXTURES_DIR "/catalog-small"));
        testDisplay = qgetenv("DISPLAY");
    }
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

        AppProcess app;
        app.setBaseUrl(server.baseUrl());
        QVERIFY(app.start());
        QVERIFY(app.waitForLine(QStringLiteral("[Marblequill] Manifest loaded successfully")));
        QVERIFY(
            !app.waitForLineStartingWith(QStringLiteral("[SearchManager] Index built")).isEmpty());
        if (panelShown) {
            QVERIFY(Xdotool::key({QStringLiteral("ctrl+super+space")}));
            QTRY_VERIFY_WITH_TIMEOUT(PanelProbe::isShown(), 5000);
        }

        QVERIFY(serverCrashes ? display.kill() : display.terminate());
        QTRY_VERIFY_WITH_TIMEOUT(!app.isRunning(), 10000);

        const QString printed = app.lines().join('\n');
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY2(app.exitCode() == 1, qPrintable(printed));
        for (const QString& line : app.lines()) {
            if (line.startsWith(QStringLiteral("[X11]")))
                QCOMPARE(line, kLossLine);
        }
        qInfo("exit code %d; our loss line %s", app.exitCode(),
              app.lines().contains(kLossLine) ? "printed" : "not printed: Qt exited first");
    }
};

MQ_TEST_GUILESS_MAIN(DisplayLossTest)
#include "tst_DisplayLoss.moc"
