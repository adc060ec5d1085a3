// The settings file cannot be written while the picker runs (a read-only home, a file made
// immutable): choosing an emoji still types it, again and again, and the process carries on.
// What was stored stays as it was; the recent list lives on in memory for this run.
#include "support/PickerSession.h"

#include "TestEnvironment.h"
#include "WriteProtection.h"
#include "x11/support/Xdotool.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// The fox and the red heart, stored as the recent emoji: the panel opens with them first.
const QByteArray kStoredSettings = "[General]\nrecentEmojis=1f98a, 2764-fe0f\n";
const QStringList kRecents{QStringLiteral("1f98a"), QStringLiteral("2764-fe0f")};
const QStringList kCharacters{QStringLiteral("🦊"), QStringLiteral("❤️")};

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class UnwritableSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void choosingStillTypesAndTheStoredSettingsStay() {
        PickerSession session;
        const QString folder = session.app().home() + QStringLiteral("/.config/Marblequill");
        const QString settings = folder + QStringLiteral("/Marblequill.conf");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(settings, kStoredSettings));
        // The folder too: settings are written beside the file and renamed over it.
        const WriteProtection protection({settings, folder});
        if (!protection.isEffective())
            QSKIP("The settings cannot be made unwritable here (no chattr, or not allowed)");

        QVERIFY(session.launch());
        QVERIFY(session.app().lines().contains(
            QStringLiteral("RecentEmojisManager: Loaded 2 recent emojis from UserDefaults")));

        // The second recent emoji each time, which moves it to the front: every choice would
        // change the stored list, had it been written.
        QStringList recents = kRecents;
        for (int choice = 1; choice <= 3; ++choice) {
            QVERIFY(session.openTarget());
            const qsizetype since = session.printedSoFar();
            QVERIFY(session.showPanel());
            QVERIFY(Xdotool::key(
                {QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Return")}));
            recents.move(1, 0);
            QCOMPARE(session.typedIntoTarget(since),
                     std::optional(kCharacters.at(kRecents.indexOf(recents.first()))));
            QVERIFY(session.app().lines().mid(since).contains(
                QStringLiteral("RecentEmojisManager: Added '%1' to recents (total: 2)")
                    .arg(recents.first())));
        }

        QVERIFY(session.app().isRunning());
        QCOMPARE(readFile(settings), kStoredSettings);
        QVERIFY(!QFile::exists(settings + QStringLiteral(".lock")));
    }
};

MQ_TEST_MAIN(UnwritableSettingsTest)
#include "tst_UnwritableSettings.moc"
