#include "common/LogCapture.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestEnvironment.h"

#include "Managers/EmojiDataManager.h"
#include "Managers/UserLanguage.h"
#include "Models/EmojiCategory.h"
#include "Models/LocaleCatalog.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using Clock = EmojiDataManager::Clock;

namespace {

const Clock::time_point fixedNow{std::chrono::milliseconds(1'700'000'000'000)};
constexpr auto hours = [](int count) { return std::chrono::hours(count); };

const QByteArray kGerman = R"({"categories": {"smileys-emotion": "Smileys & Emotionen"},
    "emojis": {"2764-fe0f": {"name": "rotes Herz", "keywords": ["herz", "liebe"]}}})";
const QByteArray kOlderGerman = R"({"categories": {},
    "emojis": {"2764-fe0f": {"name": "Herz", "keywords": []}}})";

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString smallCatalogue = QStringLiteral(MQ_FIXTURES_DIR "/catalog-small");

QByteArray translatedEntry(const QString& name, const QStringList& keywords) {
    const QJsonObject emojis{
        {"1f600", QJsonObject{{"name", name}, {"keywords", QJsonArray::fromStringList(keywords)}}},
        {"2764-fe0f", QJsonObject{{"name", "rotes Herz"}, {"keywords", QJsonArray{"herz"}}}}};
    return QJsonDocument(QJsonObject{{"categories", QJsonObject{}}, {"emojis", emojis}}).toJson();
}

Result<LocaleCatalog, QString> decodedWithDrops(const QByteArray& json, QStringList& drops) {
    return LocaleCatalog::decode(json, [&drops](const QString& drop) { drops.append(drop); });
}

} // namespace

class TestLocaleCatalog : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<ScriptedHttpServer> server;

    QString cachedGerman() const { return root->filePath("Marblequill/locales/de.json"); }

    std::unique_ptr<EmojiDataManager> makeManager(const QUrl& baseURL) {
        EmojiDataManager::Environment environment{baseURL, root->filePath("Marblequill"),
                                                  [] { return fixedNow; }};
        return std::make_unique<EmojiDataManager>(std::move(environment));
    }

    void writeCachedGerman(const QByteArray& bytes, std::chrono::hours age) {
        QVERIFY(QDir().mkpath(QFileInfo(cachedGerman()).path()));
        QFile file(cachedGerman());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        QVERIFY(file.flush());
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            (fixedNow - age).time_since_epoch());
        QVERIFY(file.setFileTime(QDateTime::fromMSecsSinceEpoch(ms.count()),
                                 QFileDevice::FileModificationTime));
    }

    static bool fetch(EmojiDataManager& manager, const QStringList& languages) {
        std::optional<bool> found;
        manager.fetchLocale(languages, [&found](bool result) { found = result; });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(found.has_value(), 10000); }();
        return found.value_or(false);
    }

private slots:
    void init() {
        root = std::make_unique<QTemporaryDir>();
        server = std::make_unique<ScriptedHttpServer>();
        QVERIFY(server->listen());
    }

    void decodesNamesKeywordsAndCategories() {
        const auto decoded = LocaleCatalog::decode(kGerman);
        QVERIFY(decoded.isSuccess());
        QCOMPARE(decoded.value().categoryNames.value("smileys-emotion"), "Smileys & Emotionen");
        const LocaleCatalog::Entry heart = decoded.value().emojis.value("2764-fe0f");
        QCOMPARE(heart.name, "rotes Herz");
        QCOMPARE(heart.keywords, QStringList({"herz", "liebe"}));
    }

    void refusesAMalformedDocument_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not JSON") << QByteArray("<html>");
        QTest::newRow("an array") << QByteArray("[]");
        QTest::newRow("no emojis") << QByteArray(R"({"categories": {}})");
        QTest::newRow("keyword not a string") << QByteArray(
            R"({"categories": {}, "emojis": {"1f600": {"name": "x", "keywords": [1]}}})");
        QTest::newRow("category name not a string")
            << QByteArray(R"({"categories": {"flags": 3}, "emojis": {}})");
    }

    void refusesAMalformedDocument() {
        QFETCH(QByteArray, json);
        QVERIFY(!LocaleCatalog::decode(json).isSuccess());
    }

    // What a translation cannot show loses its translation alone: the manifest's English stands
    // in for the entry's name and keywords together, and the rest of the file loads.
    void dropsAnEntryWhoseNameOrKeywordsCannotBeShown_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("keywords");
        QTest::addColumn<bool>("kept");
        QTest::newRow("plain") << "Grinsegesicht" << QStringList{"grinsen"} << true;
        QTest::newRow("Hindi zero-width joiner")
            << "\u0915\u094D\u200D\u0937" << QStringList{} << true;
        QTest::newRow("line break in the name")
            << "Grinsegesicht\necho INJECTED" << QStringList{} << false;
        QTest::newRow("right-to-left override in a keyword")
            << "Grinsegesicht" << QStringList{"grinsen", "\u202Enesnirg"} << false;
        QTest::newRow("ESC in a keyword") << "Grinsegesicht" << QStringList{"\x1b[2J"} << false;
    }

    void dropsAnEntryWhoseNameOrKeywordsCannotBeShown() {
        QFETCH(QString, name);
        QFETCH(QStringList, keywords);
        QFETCH(bool, kept);
        QStringList drops;
        const auto decoded = decodedWithDrops(translatedEntry(name, keywords), drops);
        QVERIFY(decoded.isSuccess());
        QCOMPARE(decoded.value().emojis.contains("1f600"), kept);
        QCOMPARE(decoded.value().emojis.value("2764-fe0f").name, "rotes Herz");
        QCOMPARE(drops.size(), kept ? 0 : 1);
        if (!kept)
            QVERIFY2(drops.first().contains("\"1f600\""), qPrintable(drops.first()));
    }

    void dropsACategoryNameThatCannotBeShown() {
        QStringList drops;
        const auto decoded = decodedWithDrops(R"({"categories": {"flags": "Flaggen\u2028",
            "smileys-emotion": "Smileys & Emotionen"}, "emojis": {}})",
                                              drops);
        QVERIFY(decoded.isSuccess());
        QCOMPARE(decoded.value().categoryNames.keys(), QStringList({"smileys-emotion"}));
        QCOMPARE(drops.size(), 1);
        QVERIFY2(drops.first().contains("\"flags\""), qPrintable(drops.first()));
    }

    // Downloaded or cached, the offending name never reaches a tile.
    void aNameWithALineBreakFallsBackToEnglish_data() {
        QTest::addColumn<bool>("cached");
        QTest::newRow("downloaded") << false;
        QTest::newRow("cached") << true;
    }

    void aNameWithALineBreakFallsBackToEnglish() {
        QFETCH(bool, cached);
        QByteArray german = readFile(smallCatalogue + "/locales/de.json");
        QVERIFY(german.contains("\"name\": \"rotes Herz\""));
        german.replace("\"name\": \"rotes Herz\"", "\"name\": \"rotes Herz\\necho INJECTED\"");
        server->route("/manifest.json", {200, readFile(smallCatalogue + "/manifest.json")});
        if (cached)
            writeCachedGerman(german, hours(1));
        else
            server->route("/locales/de.json", {200, german});
        const LogCapture logged;
        const auto manager = makeManager(server->baseUrl());
        bool loaded = false;
        manager->fetchManifest(false, [&](const std::optional<ManifestError>&) { loaded = true; });
        QTRY_VERIFY(loaded);
        QVERIFY(fetch(*manager, {"de"}));

        const Manifest& manifest = *manager->manifest();
        QCOMPARE(manager->displayName(*manifest.emoji("2764-fe0f")), "red heart");
        QCOMPARE(manager->displayName(*manifest.emoji("1f431")), "Katzengesicht");
        QCOMPARE(logged.countStartingWith(
                     "Names in de: Dropped the name and keywords of emoji \"2764-fe0f\""),
                 1);
    }

    void candidatesFollowTheLocaleName_data() {
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QStringList>("candidates");
        QTest::newRow("language and territory") << "de_DE.UTF-8" << QStringList{"de-de", "de"};
        QTest::newRow("modifier") << "fr_FR@euro" << QStringList{"fr-fr", "fr"};
        QTest::newRow("language only") << "ru" << QStringList{"ru"};
        QTest::newRow("dash form") << "es-MX" << QStringList{"es-mx", "es"};
        QTest::newRow("traditional Chinese")
            << "zh_TW.UTF-8" << QStringList{"zh-hant", "zh-tw", "zh"};
        QTest::newRow("English") << "en_GB.UTF-8" << QStringList{};
        QTest::newRow("C locale") << "C.UTF-8" << QStringList{};
        QTest::newRow("POSIX") << "POSIX" << QStringList{};
        QTest::newRow("nothing") << "" << QStringList{};
    }

    void candidatesFollowTheLocaleName() {
        QFETCH(QString, localeName);
        QFETCH(QStringList, candidates);
        QCOMPARE(UserLanguage::candidatesFor(localeName), candidates);
    }

    void theSettingOverridesTheEnvironment() {
        qputenv("LC_ALL", "");
        qputenv("LC_MESSAGES", "");
        qputenv("LANG", "de_DE.UTF-8");
        UserDefaults::standard().remove(UserLanguage::settingKey);
        QCOMPARE(UserLanguage::translationCandidates(), QStringList({"de-de", "de"}));
        qputenv("LC_ALL", "ru_RU.UTF-8");
        QCOMPARE(UserLanguage::translationCandidates(), QStringList({"ru-ru", "ru"}));
        UserDefaults::standard().set(UserLanguage::settingKey, QStringLiteral("fr"));
        QCOMPARE(UserLanguage::translationCandidates(), QStringList({"fr"}));
        UserDefaults::standard().set(UserLanguage::settingKey, QStringLiteral("en"));
        QCOMPARE(UserLanguage::translationCandidates(), QStringList());
        UserDefaults::standard().remove(UserLanguage::settingKey);
    }

    // The first language the service has wins; what arrives is cached for the next launch.
    void downloadsTheFirstLanguageServedAndCachesIt() {
        server->route("/locales/de.json", {200, kGerman});
        const auto manager = makeManager(server->baseUrl());
        QVERIFY(fetch(*manager, {"de-de", "de"}));
        QCOMPARE(server->requestCount("/locales/de-de.json"), 1);
        QCOMPARE(manager->locale()->emojis.value("2764-fe0f").name, "rotes Herz");
        QCOMPARE(readFile(cachedGerman()), kGerman);
    }

    void cacheAgeDecidesLikeTheManifests_data() {
        QTest::addColumn<int>("ageHours");
        QTest::addColumn<bool>("serviceUp");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<int>("requests");
        QTest::newRow("fresh: no request") << 1 << true << "Herz" << 0;
        QTest::newRow("expired: downloaded") << 25 << true << "rotes Herz" << 1;
        QTest::newRow("expired, service down: stale copy") << 25 << false << "Herz" << 0;
    }

    void cacheAgeDecidesLikeTheManifests() {
        QFETCH(int, ageHours);
        QFETCH(bool, serviceUp);
        QFETCH(QString, expectedName);
        QFETCH(int, requests);
        writeCachedGerman(kOlderGerman, hours(ageHours));
        server->route("/locales/de.json", {200, kGerman});
        const LogCapture logged;
        const auto manager =
            makeManager(serviceUp ? server->baseUrl() : ScriptedHttpServer::unreachableURL());
        QVERIFY(fetch(*manager, {"de"}));
        QCOMPARE(manager->locale()->emojis.value("2764-fe0f").name, expectedName);
        QCOMPARE(server->requestCount(), requests);
        QCOMPARE(logged.countStartingWith("Network error, using cached names in de: "),
                 serviceUp ? 0 : 1);
    }

    void nothingUsableLeavesTheManifestsNames_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not served") << 404 << QByteArray("not found");
        QTest::newRow("malformed") << 200 << QByteArray("{\"emojis\": 3}");
    }

    void nothingUsableLeavesTheManifestsNames() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        server->route("/locales/de.json", {status, body});
        const auto manager = makeManager(server->baseUrl());
        QVERIFY(!fetch(*manager, {"de"}));
        QVERIFY(!manager->locale());
        QVERIFY(!QFile::exists(cachedGerman()));
    }

    // Headers, tabs and tiles take the language's names; what it lacks keeps the manifest's.
    void categoriesAreNamedInTheLanguage() {
        const QString fixture = QStringLiteral(MQ_FIXTURES_DIR "/catalog-small");
        server->route("/manifest.json", {200, readFile(fixture + "/manifest.json")});
        QByteArray german = readFile(fixture + "/locales/de.json");
        german.replace("\"animals-nature\": \"Tiere & Natur\",", "");
        server->route("/locales/de.json", {200, german});
        const auto manager = makeManager(server->baseUrl());
        bool loaded = false;
        manager->fetchManifest(false, [&](const std::optional<ManifestError>&) { loaded = true; });
        QTRY_VERIFY(loaded);
        const QList<EmojiCategory> english = manager->displayCategories();
        QVERIFY(fetch(*manager, {"de"}));

        QStringList names;
        for (const EmojiCategory& category : manager->displayCategories())
            names.append(category.name);
        QCOMPARE(names,
                 QStringList({"Smileys & Emotionen", "Menschen & Körper", "Animals & Nature"}));
        QCOMPARE(english.first().name, "Smileys & Emotion");
        QCOMPARE(manager->displayCategories().first().emojis, english.first().emojis);
        // Tiles name their emoji in the language too.
        QCOMPARE(manager->displayName(*manager->manifest()->emoji("2764-fe0f")), "rotes Herz");
        Emoji unknown;
        unknown.codepoint = "ffff";
        unknown.name = "unknown";
        QCOMPARE(manager->displayName(unknown), "unknown");
    }

    // A language comes from a settings file anyone may edit: it never leaves the folder.
    void aLanguageThatIsNoNameIsNeverAsked() {
        const auto manager = makeManager(server->baseUrl());
        QVERIFY(!fetch(*manager, {"../../etc/passwd", "DE", "de/x", ""}));
        QCOMPARE(server->requestCount(), 0);
    }
};

MQ_TEST_GUILESS_MAIN(TestLocaleCatalog)
#include "tst_LocaleCatalog.moc"
