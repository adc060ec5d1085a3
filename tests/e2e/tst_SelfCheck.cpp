// `marblequill --check` as a user runs it: the installed program on a real X server against the
// data service, one line per need with its status, and an exit code that fails only for what
// the picker cannot do without.
#include "support/PickerSession.h"
#include "support/SessionBus.h"

#include "Managers/EmojiDataManager.h"
#include "Models/Manifest.h"
#include "Platform/Desktop/EmojiFont.h"
#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QDirIterator>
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

// A copy of the test catalogue with an update feed beside it, as a release publishes one.
bool writeCatalogueWithFeed(const QString& folder, const QByteArray& version) {
    QDirIterator files(kCatalogue, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString target = folder + source.mid(kCatalogue.size());
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    QFile feed(folder + QStringLiteral("/update.json"));
    return feed.open(QIODevice::WriteOnly) &&
           feed.write("{\"version\": \"" + version +
                      "\", \"downloadURL\": \"https://example.org/marblequill.deb\"}") > 0;
}

// The desktop's icon theme as a GTK desktop names it, read by Qt's GTK platform theme.
bool chooseGtkIconTheme(const QString& home, const QString& theme) {
    const QString folder = home + QStringLiteral("/.config/gtk-3.0");
    QFile settings(folder + QStringLiteral("/settings.ini"));
    return QDir().mkpath(folder) && settings.open(QIODevice::WriteOnly) &&
           settings.write("[Settings]\ngtk-icon-theme-name=" + theme.toUtf8() + "\n") > 0;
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
    // Lines that say what this display and this installation really have: the hot key of a
    // running picker is its own, the theme named is the one that draws, the alerts' opener and
    // the update feed are looked for.
    void linesSayWhatIsTrueHere_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("need");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("contained");
        QTest::newRow("picker running: its hot key")
            << "picker running"
            << "Hot key Ctrl+Super+Space"
            << "[ ok ] Hot key Ctrl+Super+Space: held by the Marblequill running on this display"
            << "";
        QTest::newRow("picker running: the picker") << "picker running"
                                                    << "Picker on this display"
                                                    << "[ ok ] Picker on this display: Marblequill "
                                                    << " and holds its hot key";
        QTest::newRow("picker running, asked over the session bus")
            << "picker running on the bus"
            << "Hot key Ctrl+Super+Space"
            << "[ ok ] Hot key Ctrl+Super+Space: held by the Marblequill running on this display"
            << "";
        QTest::newRow("no picker")
            << "no picker"
            << "Picker on this display"
            << "[warn] Picker on this display: none runs, so Ctrl+Super+Space opens nothing"
            << ". To fix: ";
        QTest::newRow("no xdg-open") << "no xdg-open"
                                     << "xdg-open"
                                     << "[warn] xdg-open: not installed"
                                     << "To fix: sudo apt install xdg-utils";
        QTest::newRow("a feed with a newer version")
            << "feed"
            << "Update feed"
            << "[ ok ] Update feed: it answers: 99.0.0 is available"
            << "";
        QTest::newRow("no feed") << "no picker"
                                 << "Update feed"
                                 << "[warn] Update feed: The update feed at "
                                 << "answered with HTTP status 404";
        QTest::newRow("the desktop's theme is not installed")
            << "Tango configured"
            << "Icon theme symbols"
            << "[ ok ] Icon theme symbols: Adwaita draws all "
            << " symbols (the desktop's theme Tango draws none)";
    }

    void linesSayWhatIsTrueHere() {
        QFETCH(QString, situation);
        QFETCH(QString, need);
        QFETCH(QString, start);
        QFETCH(QString, contained);
        QTemporaryDir catalogue;
        QVERIFY(writeCatalogueWithFeed(catalogue.path(), "99.0.0"));
        SessionBus bus;
        if (situation.endsWith("on the bus"))
            QVERIFY(bus.start());
        PickerSession session(situation == "feed" ? catalogue.path() : kCatalogue);
        if (situation.startsWith("picker running"))
            QVERIFY(session.launch());
        else
            QVERIFY(session.service().start());

        AppProcess check;
        check.useHome(session.app().home());
        check.setBaseUrl(session.service().baseUrl());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (situation == "no xdg-open")
            environment.insert(QStringLiteral("PATH"), QStringLiteral("/nonexistent"));
        if (situation == "Tango configured") {
            QVERIFY(chooseGtkIconTheme(check.home(), QStringLiteral("Tango")));
            environment.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
        }
        check.setLauncher({QStringLiteral("/usr/bin/env")}, environment);
        QVERIFY(runCheck(check));
        qInfo().noquote() << check.lines().join('\n');

        const QString line = lineFor(check, need);
        QVERIFY2(line.startsWith(start), qPrintable(line));
        QVERIFY2(line.contains(contained), qPrintable(line));
        QCOMPARE(check.exitCode(), 0);
    }
};

MQ_TEST_MAIN(SelfCheckTest)
#include "tst_SelfCheck.moc"
