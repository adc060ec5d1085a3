#include "Managers/RecentEmojisManager.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"

#include "LogCapture.h"
#include "TestEnvironment.h"
#include "support/SettingsFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QString kKey = QStringLiteral("recentEmojis");

QString codepoint(int i) {
    return QString::number(0x1f600 + i, 16);
}

QStringList codepoints(int first, int count) {
    QStringList list;
    for (int i = first; i < first + count; ++i)
        list.append(codepoint(i));
    return list;
}

// Knows the 40 code points 1f600 to 1f627 and, as a key of its own, the upper-case "1F600".
Manifest catalogue() {
    Manifest manifest;
    for (const QString& cp : codepoints(0, 40) + QStringList{QStringLiteral("1F600")})
        manifest.emojisDict.insert(
            cp, EmojiData{
                    QStringLiteral("char ") + cp, QStringLiteral("name ") + cp, {}, {}, false, {}});
    return manifest;
}

QStringList codepointsOf(const QList<Emoji>& emojis) {
    QStringList list;
    for (const Emoji& emoji : emojis)
        list.append(emoji.codepoint);
    return list;
}

} // namespace

class TestRecentEmojisManager : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { logged.reset(); }

    void addRecent_data();
    void addRecent();
    void loadsStoredValue_data();
    void loadsStoredValue();
    void cleanUpDropsUnknownCodepointsSilently();
    void resolvingWithoutManifest();

private:
    // A launch: the store reads the file again and a new manager loads from it.
    std::unique_ptr<RecentEmojisManager> launch();

    std::optional<LogCapture> logged;
};

void TestRecentEmojisManager::init() {
    UserDefaults::standard().remove(kKey);
    logged.emplace();
}

std::unique_ptr<RecentEmojisManager> TestRecentEmojisManager::launch() {
    UserDefaults::standard().reload();
    return std::unique_ptr<RecentEmojisManager>(new RecentEmojisManager);
}

void TestRecentEmojisManager::addRecent_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("expected");
    const QString a = codepoint(0), b = codepoint(1), c = codepoint(2);
    QTest::newRow("first") << QStringList{} << QStringList{a} << QStringList{a};
    QTest::newRow("newest first") << QStringList{} << QStringList{a, b, c} << QStringList{c, b, a};
    QTest::newRow("again moves to front")
        << QStringList{} << QStringList{a, b, c, a} << QStringList{a, c, b};
    QTest::newRow("case-sensitive")
        << QStringList{a} << QStringList{a.toUpper()} << QStringList{a.toUpper(), a};
    QTest::newRow("31st drops the oldest") << QStringList{} << codepoints(0, 31) << [] {
        QStringList newest = codepoints(1, 30);
        std::reverse(newest.begin(), newest.end());
        return newest;
    }();
    QTest::newRow("stored longer list cut on next add")
        << codepoints(0, 35) << QStringList{codepoint(39)}
        << QStringList{codepoint(39)} + codepoints(0, 29);
    QTest::newRow("stored duplicates of another kept")
        << QStringList{a, b, a} << QStringList{c} << QStringList{c, a, b, a};
    QTest::newRow("stored duplicates go when added")
        << QStringList{a, b, a, c, a} << QStringList{a} << QStringList{a, b, c};
}

void TestRecentEmojisManager::addRecent() {
    QFETCH(QStringList, stored);
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);
    UserDefaults::standard().set(kKey, stored);
    std::unique_ptr<RecentEmojisManager> manager = launch();

    QList<Notification> posted;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(
        RecentEmojisManager::recentsChangedNotification, &context,
        [&](const Notification& n) { posted.append(n); });
    for (const QString& cp : added)
        manager->addRecent(cp);

    QCOMPARE(posted.size(), added.size());
    QCOMPARE(posted.last().object, manager.get());
    QCOMPARE(posted.last().userInfo.value(QStringLiteral("codepoints")).toStringList(), expected);
    QCOMPARE(logged->lines().last(),
             QStringLiteral("RecentEmojisManager: Added '%1' to recents (total: %2)")
                 .arg(added.last())
                 .arg(expected.size()));
    // What the next launch finds on disk.
    QCOMPARE(codepointsOf(launch()->recentEmojis(catalogue())), expected);
}

void TestRecentEmojisManager::loadsStoredValue_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("expected");
    const QString a = codepoint(0), b = codepoint(1);
    QTest::newRow("list") << QByteArray("1f600, 1f601") << QStringList{a, b};
    QTest::newRow("single entry") << QByteArray("1f600") << QStringList{a};
    QTest::newRow("longer than the cap")
        << codepoints(0, 35).join(u", ").toLatin1() << codepoints(0, 35);
    QTest::newRow("duplicates") << QByteArray("1f600, 1f601, 1f600") << QStringList{a, b, a};
    QTest::newRow("empty") << QByteArray("") << QStringList{};
    QTest::newRow("empty list") << QByteArray("@Invalid()") << QStringList{};
    QTest::newRow("byte array") << QByteArray("@ByteArray(1f600)") << QStringList{};
    QTest::newRow("size") << QByteArray("@Size(1 2)") << QStringList{};
    QTest::newRow("broken variant")
        << QByteArray("@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x4zzzz)") << QStringList{};
}

void TestRecentEmojisManager::loadsStoredValue() {
    QFETCH(QByteArray, value);
    QFETCH(QStringList, expected);
    SettingsFile::write("[General]\nrecentEmojis=" + value + '\n');
    std::unique_ptr<RecentEmojisManager> manager = launch();
    QCOMPARE(
        logged->lines(),
        QStringList{QStringLiteral("RecentEmojisManager: Loaded %1 recent emojis from UserDefaults")
                        .arg(expected.size())});
    QCOMPARE(codepointsOf(manager->recentEmojis(catalogue())), expected);
}

void TestRecentEmojisManager::cleanUpDropsUnknownCodepointsSilently() {
    const QString a = codepoint(0), b = codepoint(1);
    UserDefaults::standard().set(
        kKey, QStringList{a, QStringLiteral("gone"), b, QStringLiteral("1F601")});
    std::unique_ptr<RecentEmojisManager> manager = launch();
    int notifications = 0;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(RecentEmojisManager::recentsChangedNotification,
                                                    &context,
                                                    [&](const Notification&) { ++notifications; });
    logged->clear();

    const QList<Emoji> resolved = manager->recentEmojis(catalogue());
    QCOMPARE(codepointsOf(resolved), (QStringList{a, b}));
    QCOMPARE(resolved.first().name, QStringLiteral("name 1f600"));
    QCOMPARE(
        logged->lines(),
        (QStringList{
            "RecentEmojisManager: Codepoint 'gone' not found in manifest, removing from recents",
            "RecentEmojisManager: Codepoint '1F601' not found in manifest, removing from "
            "recents",
            "RecentEmojisManager: Cleaned up 2 invalid codepoints"}));
    QCOMPARE(notifications, 0);

    logged->clear();
    QCOMPARE(codepointsOf(manager->recentEmojis(catalogue())), (QStringList{a, b}));
    QVERIFY(logged->lines().isEmpty());
    QCOMPARE(codepointsOf(launch()->recentEmojis(catalogue())), (QStringList{a, b}));
}

void TestRecentEmojisManager::resolvingWithoutManifest() {
    const QStringList stored{codepoint(0), QStringLiteral("gone")};
    UserDefaults::standard().set(kKey, stored);
    std::unique_ptr<RecentEmojisManager> manager = launch();
    const QString notLoaded =
        QStringLiteral("RecentEmojisManager: Cannot resolve emojis - manifest not loaded");

    logged->clear();
    QVERIFY(manager->recentEmojis().isEmpty());
    manager->setManifestSource([] { return std::optional<Manifest>(); });
    QVERIFY(manager->recentEmojis().isEmpty());
    QCOMPARE(logged->lines(), (QStringList{notLoaded, notLoaded}));
    QCOMPARE(UserDefaults::standard().object(kKey).toStringList(), stored);

    manager->setManifestSource([] { return std::optional(catalogue()); });
    QCOMPARE(codepointsOf(manager->recentEmojis()), QStringList{codepoint(0)});
}

MQ_TEST_GUILESS_MAIN(TestRecentEmojisManager)
#include "tst_RecentEmojisManager.moc"
