#include "common/LogCapture.h"
#include "common/ManifestFixture.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestEnvironment.h"

#include "Managers/EmojiDataManager.h"
#include "Managers/EmojiRenderer.h"
#include "Managers/SecretsFile.h"
#include "Platform/Desktop/EmojiFont.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

using Clock = EmojiDataManager::Clock;
using ImageOutcome = Result<QString, ImageDownloadError>;

namespace {

// A fixed "now", whole milliseconds, so that file times set through Qt compare exactly.
const Clock::time_point fixedNow{std::chrono::milliseconds(1'700'000'000'000)};

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void setModificationTime(const QString& path, Clock::time_point time) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch());
    QVERIFY(file.setFileTime(QDateTime::fromMSecsSinceEpoch(ms.count()),
                             QFileDevice::FileModificationTime));
}

QByteArray imageBytes(const char* format) {
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, (x ^ y) * 4));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QStringList filesUnder(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

QString stateName(const LoadingState& state) {
    switch (state.kind()) {
    case LoadingState::Kind::Idle:
        return QStringLiteral("idle");
    case LoadingState::Kind::Loading:
        return QStringLiteral("loading");
    case LoadingState::Kind::Loaded:
        return QStringLiteral("loaded");
    case LoadingState::Kind::Error:
        return QStringLiteral("error");
    }
    return {};
}

struct FetchOutcome {
    bool finished = false;
    std::optional<ManifestError> error;
};

} // namespace

class TestEmojiDataManager : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<ScriptedHttpServer> server;
    std::optional<LogCapture> logged;

    QString cacheDirectory() const { return root->filePath(QStringLiteral("Marblequill")); }
    QString cachedManifest() const { return cacheDirectory() + QStringLiteral("/manifest.json"); }
    QString imagesDirectory() const { return cacheDirectory() + QStringLiteral("/emojis"); }

    std::unique_ptr<EmojiDataManager> makeManager(std::optional<QUrl> baseURL = std::nullopt,
                                                  std::optional<QString> cache = {},
                                                  const EmojiFont* font = nullptr) {
        EmojiDataManager::Environment environment{baseURL.value_or(server->baseUrl()),
                                                  cache ? cache : cacheDirectory(),
                                                  [] { return fixedNow; }, font};
        return std::make_unique<EmojiDataManager>(std::move(environment));
    }

    void writeCache(const QByteArray& bytes, std::chrono::milliseconds age) {
        writeFile(cachedManifest(), bytes);
        setModificationTime(cachedManifest(), fixedNow - age);
    }

    static FetchOutcome fetch(EmojiDataManager& manager, bool forceRefresh = false) {
        auto outcome = std::make_shared<FetchOutcome>();
        manager.fetchManifest(forceRefresh, [outcome](const std::optional<ManifestError>& error) {
            outcome->finished = true;
            outcome->error = error;
        });
        // The caller checks what came back: an unfinished outcome says it timed out.
        (void)QTest::qWaitFor([&] { return outcome->finished; }, 10000);
        return *outcome;
    }

    static std::optional<ImageOutcome> download(EmojiDataManager& manager, const QString& codepoint,
                                                bool ifNeeded = false) {
        auto outcome = std::make_shared<std::optional<ImageOutcome>>();
        const auto completion = [outcome](const ImageOutcome& result) { *outcome = result; };
        if (ifNeeded)
            manager.downloadImageIfNeeded(codepoint, completion);
        else
            manager.downloadImage(codepoint, completion);
        // The caller checks what came back: no outcome says it timed out.
        (void)QTest::qWaitFor([&] { return outcome->has_value(); }, 10000);
        return *outcome;
    }

    void serveManifest() {
        server->route(QStringLiteral("/manifest.json"),
                      {200, ManifestFixture::bytes(QStringLiteral("valid.json"))});
    }

private slots:
    void init() {
        root = std::make_unique<QTemporaryDir>();
        server = std::make_unique<ScriptedHttpServer>();
        QVERIFY(server->listen());
        logged.emplace();
    }

    void cleanup() {
        logged.reset();
        server.reset();
        root.reset();
    }

    void creationLogsTheSystemAndCreatesTheCacheFolders() {
        const auto manager = makeManager();
        QCOMPARE(logged->lines().size(), 1);
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^\\[OS VERSION\\] Detected Linux \\d+\\.\\d+\\.\\d+$"))
                     .match(logged->lines().first())
                     .hasMatch(),
                 qPrintable(logged->lines().first()));
        QVERIFY(QFileInfo(imagesDirectory()).isDir());
    }

    void unusableCacheFolderIsLoggedAndLoadingStillWorks_data() {
        QTest::addColumn<QString>("occupiedByFile");
        QTest::addColumn<QStringList>("creationFailures");
        QTest::newRow("cache folder is a file")
            << "Marblequill" << QStringList{"Failed to create emoji images directory: "};
        QTest::newRow("its parent is a file")
            << ""
            << QStringList{"Failed to create cache directory: ",
                           "Failed to create emoji images directory: "};
    }

    void unusableCacheFolderIsLoggedAndLoadingStillWorks() {
        QFETCH(QString, occupiedByFile);
        QFETCH(QStringList, creationFailures);
        const QString blocker =
            occupiedByFile.isEmpty() ? root->filePath(QStringLiteral("file")) : cacheDirectory();
        writeFile(blocker, "not a folder");
        const QString cache =
            occupiedByFile.isEmpty() ? blocker + QStringLiteral("/Marblequill") : blocker;
        serveManifest();
        const auto manager = makeManager(std::nullopt, cache);
        for (const QString& failure : creationFailures)
            QCOMPARE(logged->countStartingWith(failure), 1);

        const FetchOutcome outcome = fetch(*manager);
        QVERIFY(outcome.finished && !outcome.error);
        QCOMPARE(manager->manifest()->version, QStringLiteral("1.0"));
        QCOMPARE(logged->countStartingWith(QStringLiteral("Warning: Failed to cache manifest: ")),
                 1);
        QCOMPARE(readFile(blocker), QByteArray("not a folder"));
    }

    void withoutADataFolderEverythingComesFromTheNetwork() {
        serveManifest();
        const QByteArray png = imageBytes("PNG");
        server->route(QStringLiteral("/emojis/1f600.png"), {200, png});
        EmojiDataManager::Environment environment{server->baseUrl(), std::nullopt};
        EmojiDataManager uncached(std::move(environment));
        QVERIFY(logged->lines().contains(
            QStringLiteral("No per-user data folder: running without a disk cache")));

        QVERIFY(!fetch(uncached).error);
        QVERIFY(!fetch(uncached).error);
        QCOMPARE(server->requestCount(QStringLiteral("/manifest.json")), 2);
        QCOMPARE(uncached.manifest()->version, QStringLiteral("1.0"));

        const auto image = download(uncached, QStringLiteral("1f600"));
        QVERIFY(image && !image->isSuccess());
        QCOMPARE(image->error().kind(), ImageDownloadError::Kind::SaveFailed);
        QCOMPARE(server->requestCount(QStringLiteral("/emojis/1f600.png")), 0);
        QVERIFY(!uncached.cachedImagePathIfExists(Emoji{QStringLiteral("1f600")}));
    }

    void observersAreToldBeforeEachChange() {
        ScriptedResponse slow{200, ManifestFixture::bytes(QStringLiteral("valid.json"))};
        slow.delayMs = 200;
        server->route(QStringLiteral("/manifest.json"), slow);
        const auto manager = makeManager();
        QStringList events;
        connect(manager.get(), &EmojiDataManager::loadingStateWillChange, this,
                [&](const LoadingState& next) {
                    events << stateName(manager->loadingState()) + "->" + stateName(next);
                });
        connect(manager.get(), &EmojiDataManager::manifestWillChange, this,
                [&](const std::optional<Manifest>& next) {
                    events << QStringLiteral("manifest %1->%2 while %3")
                                  .arg(manager->manifest() ? manager->manifest()->version
                                                           : QStringLiteral("none"),
                                       next->version, stateName(manager->loadingState()));
                });

        auto outcome = std::make_shared<FetchOutcome>();
        manager->fetchManifest(false, [outcome](const std::optional<ManifestError>& error) {
            outcome->finished = true;
            outcome->error = error;
        });
        // Waiting for the network keeps the event loop running.
        QTest::qWait(50);
        QCOMPARE(manager->loadingState(), LoadingState::loading());
        QVERIFY(!manager->manifest() && !outcome->finished);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->finished, 10000);

        QVERIFY(!outcome->error);
        QCOMPARE(events, QStringList({"idle->loading", "manifest none->1.0 while loading",
                                      "loading->loaded"}));
        QCOMPARE(server->requestCount(QStringLiteral("/manifest.json")), 1);
        const auto cached = Manifest::decode(readFile(cachedManifest()));
        QVERIFY(cached.isSuccess() && cached.value() == *manager->manifest());
    }

    void cacheFreshness_data() {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("forceRefresh");
        QTest::addColumn<bool>("expectRequest");
        QTest::newRow("one hour old") << qint64(3'600'000) << false << false;
        QTest::newRow("exactly one day old") << qint64(86'400'000) << false << false;
        QTest::newRow("half a second past a day") << qint64(86'400'500) << false << true;
        QTest::newRow("two days old") << qint64(2 * 86'400'000) << false << true;
        QTest::newRow("modified in the future") << qint64(-3'600'000) << false << false;
        QTest::newRow("fresh but forced") << qint64(3'600'000) << true << true;
    }

    void cacheFreshness() {
        QFETCH(qint64, ageMs);
        QFETCH(bool, forceRefresh);
        QFETCH(bool, expectRequest);
        serveManifest();
        const auto manager = makeManager();
        writeCache(ManifestFixture::cachedCopy(), std::chrono::milliseconds(ageMs));

        const FetchOutcome outcome = fetch(*manager, forceRefresh);
        QVERIFY(outcome.finished && !outcome.error);
        QCOMPARE(server->requestCount(QStringLiteral("/manifest.json")), expectRequest ? 1 : 0);
        QCOMPARE(manager->manifest()->version,
                 expectRequest ? QStringLiteral("1.0") : QStringLiteral("cached"));
        QCOMPARE(manager->loadingState(), LoadingState::loaded());
    }

    void failedDownloadFallsBackToTheCache_data() {
        QTest::addColumn<int>("status"); // 0: nothing listens
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("cacheAgeMs");
        QTest::addColumn<bool>("forceRefresh");
        QTest::addColumn<QString>("expectedLine");
        const QString prefix = QStringLiteral("Network error, using cached manifest: ");
        QTest::newRow("expired cache, service unreachable")
            << 0 << QByteArray() << qint64(2 * 86'400'000) << false
            << prefix + "Network error: Connection refused";
        QTest::newRow("expired cache, 404") << 404 << QByteArray("gone") << qint64(2 * 86'400'000)
                                            << false << prefix + "HTTP error: status code 404";
        QTest::newRow("expired cache, malformed download")
            << 200 << QByteArray("{\"version\": ") << qint64(2 * 86'400'000) << false
            << prefix + "JSON parsing error: ";
        QTest::newRow("fresh cache, forced refresh fails")
            << 500 << QByteArray("oops") << qint64(3'600'000) << true
            << prefix + "HTTP error: status code 500";
    }

    void failedDownloadFallsBackToTheCache() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(qint64, cacheAgeMs);
        QFETCH(bool, forceRefresh);
        QFETCH(QString, expectedLine);
        server->route(QStringLiteral("/manifest.json"), {status, body});
        const auto manager = makeManager(
            status == 0 ? std::optional<QUrl>(ScriptedHttpServer::unreachableURL()) : std::nullopt);
        const QByteArray cache = ManifestFixture::cachedCopy();
        writeCache(cache, std::chrono::milliseconds(cacheAgeMs));

        const FetchOutcome outcome = fetch(*manager, forceRefresh);
        QVERIFY(outcome.finished && !outcome.error);
        QCOMPARE(manager->manifest()->version, QStringLiteral("cached"));
        QCOMPARE(manager->loadingState(), LoadingState::loaded());
        QVERIFY2(logged->countStartingWith(expectedLine) == 1,
                 qPrintable(logged->lines().join('\n')));
        QCOMPARE(readFile(cachedManifest()), cache);
    }

    void failedDownloadWithoutCacheIsAnError_data() {
        QTest::addColumn<int>("status"); // 0: nothing listens, -1: a file: base URL
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("cutOff");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("debugDescription");
        const QByteArray manifest = ManifestFixture::bytes(QStringLiteral("valid.json"));
        QTest::newRow("404") << 404 << QByteArray("not here") << false
                             << "HTTP error: status code 404"
                             << "httpError(statusCode: 404)";
        QTest::newRow("201 with a manifest")
            << 201 << manifest << false << "HTTP error: status code 201"
            << "httpError(statusCode: 201)";
        QTest::newRow("204") << 204 << QByteArray() << false << "HTTP error: status code 204"
                             << "httpError(statusCode: 204)";
        QTest::newRow("200 empty") << 200 << QByteArray() << false << "No data received from server"
                                   << "noData";
        QTest::newRow("200 malformed") << 200 << QByteArray("{]") << false << "JSON parsing error: "
                                       << "parsingError(";
        QTest::newRow("200 not a manifest")
            << 200 << QByteArray("{}") << false << "JSON parsing error: "
            << "parsingError(";
        QTest::newRow("unreachable")
            << 0 << QByteArray() << false << "Network error: Connection refused"
            << "networkError(Connection refused)";
        QTest::newRow("file base URL") << -1 << manifest << false << "No data received from server"
                                       << "noData";
        QTest::newRow("connection cut mid-body") << 200 << manifest << true << "Network error: "
                                                 << "networkError(";
    }

    void failedDownloadWithoutCacheIsAnError() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, cutOff);
        QFETCH(QString, description);
        QFETCH(QString, debugDescription);
        std::optional<QUrl> base;
        if (status == 0)
            base = ScriptedHttpServer::unreachableURL();
        if (status == -1) {
            QVERIFY(QDir(root->path()).mkpath(QStringLiteral("service")));
            writeFile(root->filePath(QStringLiteral("service/manifest.json")), body);
            base = QUrl::fromLocalFile(root->filePath(QStringLiteral("service")));
        }
        ScriptedResponse response{status, body};
        response.cutOff = cutOff;
        server->route(QStringLiteral("/manifest.json"), response);
        const auto manager = makeManager(base);

        const FetchOutcome outcome = fetch(*manager);
        QVERIFY(outcome.finished && outcome.error);
        QVERIFY2(outcome.error->description().startsWith(description),
                 qPrintable(outcome.error->description()));
        QVERIFY2(outcome.error->debugDescription().startsWith(debugDescription),
                 qPrintable(outcome.error->debugDescription()));
        QCOMPARE(manager->loadingState(), LoadingState::error(outcome.error->description()));
        QVERIFY(!manager->manifest());
        QVERIFY(!QFile::exists(cachedManifest()));
    }

    void corruptCacheIsLoggedAndRefetched_data() {
        QTest::addColumn<QByteArray>("cache");
        QTest::addColumn<bool>("serviceUp");
        const QByteArray truncated = ManifestFixture::cachedCopy().left(200);
        QTest::newRow("truncated cache, service up") << truncated << true;
        QTest::newRow("not a manifest, service up") << QByteArray("{}") << true;
        QTest::newRow("truncated cache, service down") << truncated << false;
    }

    void corruptCacheIsLoggedAndRefetched() {
        QFETCH(QByteArray, cache);
        QFETCH(bool, serviceUp);
        if (serviceUp)
            serveManifest();
        const auto manager = makeManager();
        writeCache(cache, std::chrono::hours(1));

        const FetchOutcome outcome = fetch(*manager);
        QCOMPARE(server->requestCount(QStringLiteral("/manifest.json")), 1);
        QCOMPARE(logged->countStartingWith(QStringLiteral("Failed to load cached manifest: ")),
                 serviceUp ? 1 : 2);
        QCOMPARE(bool(outcome.error), !serviceUp);
        if (serviceUp)
            QVERIFY(Manifest::decode(readFile(cachedManifest())).isSuccess());
        else
            QCOMPARE(manager->loadingState(),
                     LoadingState::error(QStringLiteral("HTTP error: status code 404")));
    }

    // A text that types a command leaves the catalogue, downloaded or cached (a cache written
    // before the check, or by hand), and what the download leaves in the cache has no trace of it.
    void entriesThatAreNoEmojiSequenceOfTheirKeyAreDropped_data() {
        QTest::addColumn<bool>("cached");
        QTest::newRow("downloaded") << false;
        QTest::newRow("cached") << true;
    }

    void entriesThatAreNoEmojiSequenceOfTheirKeyAreDropped() {
        QFETCH(bool, cached);
        const QByteArray injected = ManifestFixture::bytes(QStringLiteral("injected-char.json"));
        const auto manager = makeManager();
        if (cached)
            writeCache(injected, std::chrono::hours(1));
        else
            server->route(QStringLiteral("/manifest.json"), {200, injected});

        const FetchOutcome outcome = fetch(*manager);
        QVERIFY(outcome.finished && !outcome.error);
        QVERIFY(!manager->manifest()->emoji(QStringLiteral("1f600")));
        QCOMPARE(manager->manifest()->allEmojis().size(), 2);
        QCOMPARE(logged->countStartingWith(QStringLiteral("Dropped emoji \"1f600\" from the "
                                                          "catalogue: ")),
                 1);
        if (!cached)
            QVERIFY(!readFile(cachedManifest()).contains("INJECTED"));
    }

    void unreadableCacheAgeCountsAsExpired() {
        serveManifest();
        const auto manager = makeManager();
        // A link to itself: it exists, but its attributes cannot be read.
        QVERIFY(QFile::link(cachedManifest(), cachedManifest()));

        const FetchOutcome outcome = fetch(*manager);
        QVERIFY(outcome.finished && !outcome.error);
        QCOMPARE(logged->countStartingWith(QStringLiteral("Failed to check cache age: ")), 1);
        QCOMPARE(server->requestCount(QStringLiteral("/manifest.json")), 1);
    }

    void urlsJoinWithExactlyOneSlash_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("manifest");
        QTest::addColumn<QString>("image");
        QTest::newRow("host only") << "http://h"
                                   << "http://h/manifest.json"
                                   << "http://h/emojis/1f600.png";
        QTest::newRow("host and slash") << "http://h/"
                                        << "http://h/manifest.json"
                                        << "http://h/emojis/1f600.png";
        QTest::newRow("path") << "http://h/catalog"
                              << "http://h/catalog/manifest.json"
                              << "http://h/catalog/emojis/1f600.png";
        QTest::newRow("path and slash") << "http://h/catalog/"
                                        << "http://h/catalog/manifest.json"
                                        << "http://h/catalog/emojis/1f600.png";
        QTest::newRow("encoded path") << "http://h/my%20catalog"
                                      << "http://h/my%20catalog/manifest.json"
                                      << "http://h/my%20catalog/emojis/1f600.png";
    }

    void urlsJoinWithExactlyOneSlash() {
        QFETCH(QString, base);
        QFETCH(QString, manifest);
        QFETCH(QString, image);
        const auto manager = makeManager(QUrl(base));
        QCOMPARE(manager->manifestURL().toString(QUrl::FullyEncoded), manifest);
        QCOMPARE(manager->imageURL(QStringLiteral("1f600"))->toString(QUrl::FullyEncoded), image);
    }

    void errorStatesCompareByMessage() {
        QVERIFY(LoadingState::error(QStringLiteral("a")) ==
                LoadingState::error(QStringLiteral("a")));
        QVERIFY(!(LoadingState::error(QStringLiteral("a")) ==
                  LoadingState::error(QStringLiteral("b"))));
        QVERIFY(!(LoadingState::error(QString()) == LoadingState::loaded()));
        QVERIFY(!(LoadingState::idle() == LoadingState::loading()));
    }

    void secretsFileSettings_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: nothing
        QTest::newRow("plain") << "PRODUCTION_BASE_URL=http://127.0.0.1:8080/catalog"
                               << "http://127.0.0.1:8080/catalog";
        QTest::newRow("spaces and tabs trimmed") << " \t PRODUCTION_BASE_URL=https://a.example\t "
                                                 << "https://a.example";
        QTest::newRow("spaces around the equals sign") << "PRODUCTION_BASE_URL = https://a.example"
                                                       << "";
        QTest::newRow("indented comment") << "  \t# PRODUCTION_BASE_URL=https://a.example"
                                          << "";
        QTest::newRow("equals sign in the value is skipped")
            << "PRODUCTION_BASE_URL=https://a.example/?x=1\nPRODUCTION_BASE_URL=https://b.example"
            << "https://b.example";
        QTest::newRow("CRLF lines")
            << "# settings\r\nOTHER=1\r\nPRODUCTION_BASE_URL=https://a.example\r\n"
            << "https://a.example";
        QTest::newRow("first match wins")
            << "PRODUCTION_BASE_URL=https://a.example\nPRODUCTION_BASE_URL=https://b.example"
            << "https://a.example";
        QTest::newRow("value that is no URL ends the search")
            << "PRODUCTION_BASE_URL=http://bad host\nPRODUCTION_BASE_URL=https://b.example"
            << "";
        QTest::newRow("value without a scheme") << "PRODUCTION_BASE_URL=a.example"
                                                << "";
        QTest::newRow("empty value") << "PRODUCTION_BASE_URL="
                                     << "";
        QTest::newRow("key differs in case") << "production_base_url=https://a.example"
                                             << "";
        QTest::newRow("line without equals sign") << "PRODUCTION_BASE_URL"
                                                  << "";
    }

    void secretsFileSettings() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString path = root->filePath(QStringLiteral("secrets.txt"));
        writeFile(path, text.toUtf8());
        const auto url = SecretsFile::readURL({path}, QStringLiteral("PRODUCTION_BASE_URL"));
        QCOMPARE(url ? url->toString() : QString(), expected);
    }

    void secretsFileCandidatesAreTriedInOrder() {
        const QString missing = root->filePath(QStringLiteral("missing.txt"));
        const QString notUtf8 = root->filePath(QStringLiteral("latin1.txt"));
        const QString good = root->filePath(QStringLiteral("good.txt"));
        const QString bad = root->filePath(QStringLiteral("bad.txt"));
        writeFile(notUtf8, "PRODUCTION_BASE_URL=https://caf\xe9.example");
        writeFile(good, "PRODUCTION_BASE_URL=https://good.example");
        writeFile(bad, "PRODUCTION_BASE_URL=not a url");
        const QString key = QStringLiteral("PRODUCTION_BASE_URL");
        QCOMPARE(SecretsFile::readURL({missing, notUtf8, good}, key),
                 std::optional<QUrl>(QUrl(QStringLiteral("https://good.example"))));
        QCOMPARE(SecretsFile::readURL({bad, good}, key), std::nullopt);
        QCOMPARE(SecretsFile::readURL({missing}, key), std::nullopt);
    }

    void imageDownload_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error"); // empty: success
        const QByteArray png = imageBytes("PNG");
        QTest::newRow("png") << 200 << png << "";
        QTest::newRow("bmp") << 200 << imageBytes("BMP") << "";
        QTest::newRow("404") << 404 << png << "HTTP error: status code 404";
        QTest::newRow("html") << 200 << QByteArray("<html><body>Not found</body></html>")
                              << "Downloaded data is not a valid image";
        QTest::newRow("truncated png")
            << 200 << png.left(png.size() / 2) << "Downloaded data is not a valid image";
        QTest::newRow("empty") << 200 << QByteArray() << "No data received from server";
        QTest::newRow("connection cut mid-body") << -200 << imageBytes("JPEG") << "Network error: ";
    }

    void imageDownload() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        ScriptedResponse response{std::abs(status), body};
        response.cutOff = status < 0;
        server->route(QStringLiteral("/emojis/1f600.png"), response);
        const auto manager = makeManager();
        const QString path = imagesDirectory() + QStringLiteral("/1f600.png");

        const auto outcome = download(*manager, QStringLiteral("1f600"));
        QVERIFY(outcome);
        const QString description =
            outcome->isSuccess() ? QString() : outcome->error().description();
        QVERIFY2(error.isEmpty() ? description.isEmpty() : description.startsWith(error),
                 qPrintable(description));
        if (error.isEmpty()) {
            QCOMPARE(outcome->value(), path);
            QCOMPARE(readFile(path), body);
            QCOMPARE(manager->cachedImagePathIfExists(Emoji{QStringLiteral("1f600")}),
                     std::optional<QString>(path));
        }
        // Nothing but the finished image is ever left in the folder.
        QCOMPARE(filesUnder(imagesDirectory()),
                 error.isEmpty() ? QStringList{path} : QStringList{});
    }

    void existingImageIsReturnedWithoutARequest() {
        const auto manager = makeManager();
        const QString path = imagesDirectory() + QStringLiteral("/1f600.png");
        writeFile(path, QByteArray());

        const auto outcome = download(*manager, QStringLiteral("1f600"), true);
        QVERIFY(outcome && outcome->isSuccess());
        QCOMPARE(outcome->value(), path);
        QCOMPARE(server->requestCount(), 0);
    }

    void removedImagesFolderGivesSaveFailed() {
        server->route(QStringLiteral("/emojis/1f600.png"), {200, imageBytes("PNG")});
        const auto manager = makeManager();
        QVERIFY(QDir(imagesDirectory()).removeRecursively());

        const auto outcome = download(*manager, QStringLiteral("1f600"), true);
        QVERIFY(outcome && !outcome->isSuccess());
        QCOMPARE(outcome->error().kind(), ImageDownloadError::Kind::SaveFailed);
        QVERIFY(
            outcome->error().description().startsWith(QStringLiteral("Failed to save image: ")));
        QVERIFY(!QFileInfo::exists(imagesDirectory()));
    }

    void hostileCodepointsTouchNothing_data() {
        QTest::addColumn<QString>("codepoint");
        for (const char* codepoint :
             {"../x", "a/b", "?q", "%2e%2e", "", "1f600/../../x", "1f600.png", "-1f600", "1f600-",
              "1f600--1f3fb", " 1f600", "1f600\n", "1f600#x", "１f600"})
            QTest::newRow(QByteArray(codepoint).replace('\n', "\\n").constData())
                << QString::fromUtf8(codepoint);
    }

    void hostileCodepointsTouchNothing() {
        QFETCH(QString, codepoint);
        const auto manager = makeManager();
        // What "../x" would point at, if it were taken as a path.
        writeFile(cacheDirectory() + QStringLiteral("/x.png"), imageBytes("PNG"));
        const QStringList before = filesUnder(root->path());

        for (const bool ifNeeded : {false, true}) {
            const auto outcome = download(*manager, codepoint, ifNeeded);
            QVERIFY(outcome && !outcome->isSuccess());
            QCOMPARE(outcome->error().description(), QStringLiteral("Invalid emoji code point"));
        }
        QVERIFY(!manager->cachedImagePathIfExists(Emoji{codepoint}));
        QVERIFY(!manager->imageURL(codepoint));
        QCOMPARE(server->requestCount(), 0);
        QCOMPARE(filesUnder(root->path()), before);
    }

    void nativeRendering_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("supported");
        QTest::newRow("grinning face") << "😀" << true;
        QTest::newRow("skin tone sequence") << "👍🏽" << true;
        QTest::newRow("flag") << "🇯🇵" << true;
        QTest::newRow("joiner sequence") << "👩‍💻" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("letter the font lacks") << "A" << false;
        QTest::newRow("joiner sequence the font lacks") << "🐱‍👩‍🐱" << false;
    }

    void nativeRendering() {
        QFETCH(QString, text);
        QFETCH(bool, supported);
        if (!EmojiFont::shared().isAvailable())
            QSKIP("no colour emoji font installed");
        QCOMPARE(EmojiDataManager::canRenderEmoji(text, EmojiFont::shared()), supported);
    }

    void nativeSupportIsRememberedPerCodepoint() {
        if (!EmojiFont::shared().isAvailable())
            QSKIP("no colour emoji font installed");
        const auto manager = makeManager();
        const QString grinning = QStringLiteral("😀");
        QVERIFY(manager->isEmojiNativelySupported(Emoji{QStringLiteral("1f600"), grinning}));
        // The stored answer stands for the code point, whatever text comes with it later.
        QVERIFY(manager->isEmojiNativelySupported(Emoji{QStringLiteral("1f600"), QString()}));
        QVERIFY(!manager->isEmojiNativelySupported(Emoji{QStringLiteral("x1"), QString()}));
        QVERIFY(manager->isEmojiNativelySupported(Emoji{QStringLiteral("x2"), grinning}));
        QVERIFY(!manager->isEmojiNativelySupported(Emoji{QStringLiteral("x1"), grinning}));
    }

    void withoutAFontNothingIsNative() {
        const EmojiFont noFont(std::nullopt);
        const auto manager = makeManager(std::nullopt, std::nullopt, &noFont);
        QVERIFY(!manager->isEmojiNativelySupported(
            Emoji{QStringLiteral("1f600"), QStringLiteral("😀")}));
    }

    void renderNativeEmojiDrawsOnlyWhatTheFontCanDraw() {
        const auto manager = makeManager();
        const Emoji grinning{QStringLiteral("1f600"), QStringLiteral("😀")};
        const std::optional<QImage> image = manager->renderNativeEmoji(grinning, 28.0);
        QVERIFY(image && !image->isNull());
        QVERIFY(EmojiRenderer::shared().hasCachedImage(grinning.character, 28.0));
        QVERIFY(!manager->renderNativeEmoji(Emoji{QStringLiteral("x"), QString()}, 28.0));
        // Newer than the font: its downloaded image must be used instead of a drawn box.
        const Emoji newer{QStringLiteral("1fae9"), QStringLiteral("\U0001FAE9")};
        QVERIFY(!manager->renderNativeEmoji(newer, 28.0));
        QVERIFY(!EmojiRenderer::shared().hasCachedImage(newer.character, 28.0));
    }

    void nativeSupportFromManyThreads() {
        const auto manager = makeManager();
        QList<Emoji> emojis = Manifest::decode(ManifestFixture::bytes(QStringLiteral("valid.json")))
                                  .value()
                                  .allEmojis();
        emojis.append(Emoji{QStringLiteral("41"), QStringLiteral("A")});
        QHash<QString, bool> expected;
        for (const Emoji& emoji : emojis)
            expected.insert(emoji.codepoint,
                            EmojiDataManager::canRenderEmoji(emoji.character, EmojiFont::shared()));

        std::atomic<int> mismatches = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&] {
                for (int round = 0; round < 200; ++round)
                    for (const Emoji& emoji : emojis)
                        if (manager->isEmojiNativelySupported(emoji) !=
                            expected.value(emoji.codepoint))
                            ++mismatches;
            });
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(mismatches.load(), 0);
    }
};

// A GUI application: the renderer draws text.
MQ_TEST_MAIN_WITH(QGuiApplication, TestEmojiDataManager)
#include "tst_EmojiDataManager.moc"
