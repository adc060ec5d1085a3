// `marblequill --check` as a user runs it: the installed program on a real X server against the
// data service, one line per need with its status, and an exit code that fails only for what
// the picker cannot do without.
#include "support/PickerSession.h"

#include "Managers/EmojiDataManager.h"
#include "Models/Manifest.h"
#include "Platform/Desktop/EmojiFont.h"
#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QFile>
#include <QtTest>

#include <algorithm>

namespace {

const QString kCatalogue = QStringLiteral(MQ_FIXTURES_DIR "/catalog-e2e");

// The needs whose line must say "ok" on the test desktop; the tray and the bus are optional
// and absent there.
const QStringList kNeeds = {
    "X11 session",       "XTEST",           "XInput 2",           "Hot key Ctrl+Super+Space",
    "Colour emoji font", "SVG icon engine", "Icon theme symbols", "Data service",
    "Settings folder",   "Cache folder"};

// Runs the check to its end; false when it did not end in time.
bool runCheck(AppProcess& app) {
    return app.start({QStringLiteral("--check")}) &&
           QTest::qWaitFor([&] { return !app.isRunning(); }, 20000);
}

// The line of `need`: after its status ("[ ok ] ", "[FAIL] " or "[warn] "), its name.
QString lineFor(const AppProcess& app, const QString& need) {
    for (const QString& line : app.lines()) {
        if (line.mid(7).startsWith(need + QLatin1Char(':')))
            return line;
    }
    return {};
}

// "draws <n> of the catalogue's <m> emoji", as the font and the catalogue really are.
QString drawnCountText() {
    QFile file(kCatalogue + QStringLiteral("/manifest.json"));
    file.open(QIODevice::ReadOnly);
    const QList<Emoji> emojis = Manifest::decode(file.readAll()).value().allEmojis();
    const auto drawn = std::count_if(emojis.begin(), emojis.end(), [](const Emoji& emoji) {
        return EmojiDataManager::canRenderEmoji(emoji.character, EmojiFont::shared());
    });
    return QStringLiteral(" draws %1 of the catalogue's %2 emoji").arg(drawn).arg(emojis.size());
}

} // namespace

class SelfCheckTest : public QObject {
    Q_OBJECT

private slots:
    void onAWorkingDesktopEveryNeedIsMetAndTheCheckPasses() {
        DataService service(kCatalogue);
        QVERIFY(service.start());
        AppProcess app;
        app.setBaseUrl(service.baseUrl());
        QVERIFY(runCheck(app));
        qInfo().noquote() << app.lines().join('\n');

        QCOMPARE(app.exitCode(), 0);
        for (const QString& need : kNeeds)
            QVERIFY2(lineFor(app, need).startsWith(QStringLiteral("[ ok ] ")), qPrintable(need));
        QVERIFY2(lineFor(app, "Colour emoji font").contains(drawnCountText()),
                 qPrintable(drawnCountText()));
        QCOMPARE(app.lines().last(), QStringLiteral("Everything the picker needs is there."));
    }

    // What is missing, whether the check fails for it, and the line that says so.
    void aMissingNeedIsNamedWithItsRemedy_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("need");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("service down, nothing cached") << "service down"
                                                      << "Data service"
                                                      << "[FAIL]" << 1;
        QTest::newRow("service down, a cached catalogue") << "service down after a start"
                                                          << "Data service"
                                                          << "[warn]" << 0;
        QTest::newRow("an X server without XTEST") << "no XTEST"
                                                   << "XTEST"
                                                   << "[FAIL]" << 1;
        QTest::newRow("the hot key held by a running picker") << "picker running"
                                                              << "Hot key Ctrl+Super+Space"
                                                              << "[warn]" << 0;
    }

    void aMissingNeedIsNamedWithItsRemedy() {
        QFETCH(QString, situation);
        QFETCH(QString, need);
        QFETCH(QString, status);
        QFETCH(int, exitCode);
        const QByteArray testDisplay = qgetenv("DISPLAY");
        XvfbServer withoutXtest;
        if (situation == "no XTEST") {
            QVERIFY(withoutXtest.start({QStringLiteral("-extension"), QStringLiteral("XTEST")}));
            qputenv("DISPLAY", withoutXtest.display());
        }
        PickerSession session;
        if (situation == "service down after a start" || situation == "picker running")
            QVERIFY(session.launch());
        else
            QVERIFY(session.service().start());
        if (situation == "service down after a start")
            session.app().stop();
        if (situation.startsWith("service down"))
            session.service().stop();

        AppProcess check;
        check.useHome(session.app().home());
        check.setBaseUrl(session.service().baseUrl());
        QVERIFY(runCheck(check));
        qputenv("DISPLAY", testDisplay);
        qInfo().noquote() << check.lines().join('\n');

        const QString line = lineFor(check, need);
        QVERIFY2(line.startsWith(status + QLatin1Char(' ')), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral(". To fix: ")), qPrintable(line));
        QCOMPARE(check.exitCode(), exitCode);
        QCOMPARE(check.lines().last().contains(need), exitCode != 0);
    }
};

MQ_TEST_MAIN(SelfCheckTest)
#include "tst_SelfCheck.moc"
