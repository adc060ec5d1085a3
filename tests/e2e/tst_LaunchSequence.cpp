// The process as a user starts it: its launch log, its options and its manifest load.
#include "AppProcess.h"
#include "ScriptedHttpServer.h"
#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QFile>
#include <QtTest>

#include <algorithm>

namespace {

QByteArray fixtureManifest() {
    QFile file(QStringLiteral(MQ_FIXTURES_DIR "/catalog-small/manifest.json"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Asserts that each expected line was printed, in this order (other lines may stand between).
void verifyOrder(const QStringList& lines, const QStringList& expected) {
    qsizetype from = 0;
    for (const QString& line : expected) {
        const qsizetype at = lines.indexOf(line, from);
        if (at < 0)
            QFAIL(qPrintable(QStringLiteral("missing or out of order: \"%1\" in\n%2")
                                 .arg(line, lines.join('\n'))));
        from = at + 1;
    }
}

QString osVersionLine(const QStringList& lines) {
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("[OS VERSION] Detected Linux ")))
            return line;
    return {};
}

} // namespace

class TestLaunchSequence : public QObject {
    Q_OBJECT
private slots:
    void init() {
        server = std::make_unique<ScriptedHttpServer>();
        QVERIFY(server->listen());
        server->route(QStringLiteral("/manifest.json"), {200, fixtureManifest()});
    }

    void launchWithoutOptionsLoadsTheCatalogue() {
        AppProcess app;
        app.setBaseUrl(server->baseUrl());
        QVERIFY(app.start());
        QVERIFY(app.waitForLine(QStringLiteral("[Marblequill] Manifest loaded successfully")));
        QCOMPARE(app.lines().first(), QStringLiteral("[Marblequill] App launched"));
        const QString osLine = osVersionLine(app.lines());
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^\\[OS VERSION\\] Detected Linux \\d+\\.\\d+\\.\\d+$"))
                     .match(osLine)
                     .hasMatch(),
                 qPrintable(osLine));
        // Openbox offers no tray: the menu's commands are named instead.
        verifyOrder(app.lines(),
                    {QStringLiteral("[Marblequill] App launched"),
                     QStringLiteral("[Marblequill] No system tray is available: \"About "
                                    "Marblequill\" and \"Check for Updates...\" are run with "
                                    "\"marblequill --about\" and \"marblequill "
                                    "--check-for-updates\""),
                     osLine,
                     QStringLiteral("[Marblequill] Marblequill Update Feed updater initialized"),
                     QStringLiteral("[Marblequill] Manifest loaded successfully")});
        // The loaded catalogue is indexed for search in the background.
        const QString indexLine =
            app.waitForLineStartingWith(QStringLiteral("[SearchManager] Index built: 15 emojis, "));
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\[SearchManager\\] Index built: 15 emojis, \\d+ "
                                              "words indexed in \\d+\\.\\d\\dms$"))
                .match(indexLine)
                .hasMatch(),
            qPrintable(indexLine));
        QCOMPARE(server->requestCount(QStringLiteral("/manifest.json")), 1);
        QVERIFY(QFile::exists(app.cacheDirectory() + QStringLiteral("/manifest.json")));
    }

    void optionsAreAppliedAtTheEndOfTheLaunch_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        const QString updater =
            QStringLiteral("[Marblequill] Marblequill Update Feed updater initialized");
        const QString showing =
            QStringLiteral("[Marblequill] Showing picker due to --show-picker argument");
        QTest::newRow("target app as the last argument")
            << QStringList{"--target-app"} << QStringList{updater}
            << QStringList{"[Marblequill] Setting target app to: "};
        QTest::newRow("target app followed by show picker")
            << QStringList{"--target-app", "--show-picker"}
            << QStringList{updater, "[Marblequill] Setting target app to: --show-picker",
                           "[TypeManager] Warning: Could not find running app with bundle ID: "
                           "--show-picker",
                           showing}
            << QStringList{};
    }

    void optionsAreAppliedAtTheEndOfTheLaunch() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        AppProcess app;
        app.setBaseUrl(server->baseUrl());
        QVERIFY(app.start(arguments));
        QVERIFY(app.waitForLine(QStringLiteral("[Marblequill] Manifest loaded successfully")));
        verifyOrder(app.lines(), expected);
        for (const QString& prefix : absent)
            QVERIFY2(std::ranges::none_of(
                         app.lines(), [&](const QString& line) { return line.startsWith(prefix); }),
                     qPrintable(prefix));
    }

    // The hot key works without XTEST, so nothing else would say that typing cannot.
    void serverWithoutXtestIsReportedAtLaunch() {
        const QString guidance =
            QStringLiteral("TypeManager: Typing needs an X11 session whose X server offers the "
                           "XTEST extension: log in to an X11 session and start this app there");
        AppProcess withXtest;
        withXtest.setBaseUrl(server->baseUrl());
        QVERIFY(withXtest.start());
        QVERIFY(
            withXtest.waitForLine(QStringLiteral("[Marblequill] Manifest loaded successfully")));
        QVERIFY(!withXtest.lines().contains(guidance));

        XvfbServer display;
        QVERIFY(display.start({QStringLiteral("-extension"), QStringLiteral("XTEST")}));
        const QByteArray testDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", display.display());
        AppProcess withoutXtest;
        withoutXtest.setBaseUrl(server->baseUrl());
        const bool started = withoutXtest.start();
        qputenv("DISPLAY", testDisplay);
        QVERIFY(started);
        const QString updaterLine =
            QStringLiteral("[Marblequill] Marblequill Update Feed updater initialized");
        // The last of the three: the guidance alone may be read before the updater line is.
        QVERIFY(withoutXtest.waitForLine(updaterLine));
        verifyOrder(withoutXtest.lines(),
                    {QStringLiteral("[Marblequill] App launched"), guidance, updaterLine});
    }

    void failedLoadIsLoggedWithTheErrorCase() {
        server->route(QStringLiteral("/manifest.json"), {404, "gone"});
        AppProcess app;
        app.setBaseUrl(server->baseUrl());
        QVERIFY(app.start());
        QVERIFY(app.waitForLine(
            QStringLiteral("[Marblequill] Failed to load manifest: httpError(statusCode: 404)")));
        QVERIFY(
            !app.lines().contains(QStringLiteral("[Marblequill] Manifest loaded successfully")));
        QVERIFY(app.isRunning());
    }

    void restartWithTheServiceDownUsesTheCache() {
        AppProcess first;
        first.setBaseUrl(server->baseUrl());
        QVERIFY(first.start());
        QVERIFY(first.waitForLine(QStringLiteral("[Marblequill] Manifest loaded successfully")));
        first.stop();

        // A fresh cache is used without asking the network at all.
        AppProcess second;
        second.useHome(first.home());
        second.setBaseUrl(server->baseUrl());
        QVERIFY(second.start());
        QVERIFY(second.waitForLine(QStringLiteral("[Marblequill] Manifest loaded successfully")));
        QCOMPARE(server->requestCount(QStringLiteral("/manifest.json")), 1);
        second.stop();

        // An expired cache with the service gone is used stale.
        QFile cache(first.cacheDirectory() + QStringLiteral("/manifest.json"));
        QVERIFY(cache.open(QIODevice::ReadWrite));
        QVERIFY(cache.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                  QFileDevice::FileModificationTime));
        cache.close();
        const QUrl deadService = server->baseUrl();
        server.reset();
        AppProcess third;
        third.useHome(first.home());
        third.setBaseUrl(deadService);
        QVERIFY(third.start());
        QVERIFY(third.waitForLine(QStringLiteral("[Marblequill] Manifest loaded successfully")));
        QVERIFY(!third
                     .waitForLineStartingWith(
                         QStringLiteral("Network error, using cached manifest: "), 100)
                     .isEmpty());
    }

private:
    std::unique_ptr<ScriptedHttpServer> server;
};

MQ_TEST_MAIN(TestLaunchSequence)
#include "tst_LaunchSequence.moc"
