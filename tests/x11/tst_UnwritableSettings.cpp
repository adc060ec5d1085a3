// The settings file cannot be written while the picker runs (a read-only home, a file made
// immutable): choosing an emoji still types it, again and again, and the process carries on.
// What was stored stays as it was; the recent list lives on in memory for this run.
#include "AppProcess.h"
#include "CatalogRoutes.h"
#include "PanelProbe.h"
#include "ScriptedHttpServer.h"
#include "TestEnvironment.h"
#include "WriteProtection.h"
#include "support/Xdotool.h"
#include "support/ZenityEntry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// The fox and the red heart, stored as the recent emoji: the panel opens with them first.
const QByteArray kStoredSettings = "[General]\nrecentEmojis=1f98a, 2764-fe0f\n";
const QStringList kRecents{QStringLiteral("1f98a"), QStringLiteral("2764-fe0f")};
const QStringList kCharacters{QStringLiteral("🦊"), QStringLiteral("❤️")};
const QString kTypingDone = QStringLiteral("TypeManager: Restoring original clipboard contents...");

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool waitForLineAfter(const AppProcess& app, qsizetype since, const QString& line) {
    return QTest::qWaitFor([&] { return app.lines().mid(since).contains(line); }, 10000);
}

} // namespace

class UnwritableSettingsTest : public QObject {
    Q_OBJECT

    ScriptedHttpServer server;

private slots:
    void initTestCase() {
        QVERIFY(server.listen());
        CatalogRoutes::serve(server, QStringLiteral(MQ_FIXTURES_DIR "/catalog-small"));
    }

    void choosingStillTypesAndTheStoredSettingsStay() {
        AppProcess app;
        app.setBaseUrl(server.baseUrl());
        const QString folder = app.home() + QStringLiteral("/.config/Marblequill");
        const QString settings = folder + QStringLiteral("/Marblequill.conf");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(settings, kStoredSettings));
        // The folder too: settings are written beside the file and renamed over it.
        const WriteProtection protection({settings, folder});
        if (!protection.isEffective())
            QSKIP("The settings cannot be made unwritable here (no chattr, or not allowed)");

        QVERIFY(app.start());
        QVERIFY(app.waitForLine(
            QStringLiteral("RecentEmojisManager: Loaded 2 recent emojis from UserDefaults")));
        QVERIFY(app.waitForLine(QStringLiteral("[Marblequill] Manifest loaded successfully")));
        QVERIFY(
            !app.waitForLineStartingWith(QStringLiteral("[SearchManager] Index built")).isEmpty());

        // The second recent emoji each time, which moves it to the front: every choice would
        // change the stored list, had it been written.
        QStringList recents = kRecents;
        for (int choice = 1; choice <= 3; ++choice) {
            ZenityEntry target;
            QVERIFY(target.isReady());
            const qsizetype since = app.lines().size();
            QVERIFY(Xdotool::key({QStringLiteral("ctrl+super+space")}));
            QTRY_VERIFY_WITH_TIMEOUT(PanelProbe::isShown(), 5000);
            QVERIFY(Xdotool::key(
                {QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Return")}));
            QVERIFY2(waitForLineAfter(app, since, kTypingDone),
                     qPrintable(app.lines().mid(since).join('\n')));
            recents.move(1, 0);
            QVERIFY(app.lines().mid(since).contains(
                QStringLiteral("RecentEmojisManager: Added '%1' to recents (total: 2)")
                    .arg(recents.first())));
            QVERIFY(Xdotool::key({QStringLiteral("Return")}));
            QCOMPARE(target.waitForOutput(),
                     std::optional(kCharacters.at(kRecents.indexOf(recents.first()))));
        }

        QVERIFY(app.isRunning());
        QCOMPARE(readFile(settings), kStoredSettings);
        QVERIFY(!QFile::exists(settings + QStringLiteral(".lock")));
    }
};

MQ_TEST_GUILESS_MAIN(UnwritableSettingsTest)
#include "tst_UnwritableSettings.moc"
