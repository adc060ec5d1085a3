// The data layer when the world misbehaves: a data service that dies or stalls mid-response or
// sends far too much, a disk that fills up under a write, a settings file that cannot be written.
// Each time the picker must carry on, say what happened, and leave no torn file behind.
#include "common/LogCapture.h"
#include "common/ManifestFixture.h"
#include "common/ScriptedHttpServer.h"
#include "common/TestEnvironment.h"
#include "support/SettingsFile.h"

#include "Managers/EmojiDataManager.h"
#include "Managers/RecentEmojisManager.h"
#include "Platform/Foundation/HttpClient.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Views/SkinTonePreferences.h"

#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QNetworkDiskCache>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using ImageOutcome = Result<QString, ImageDownloadError>;

namespace {

const QString manifestPath = QStringLiteral("/manifest.json");
const QString imagePath = QStringLiteral("/emojis/1f600.png");

// A valid manifest of exactly `size` bytes: the fixture with `filler` (white space or a JSON
// string's characters) spent in an extra top-level key.
QByteArray manifestOfSize(qint64 size, const std::function<char()>& filler) {
    QByteArray head = ManifestFixture::bytes(QStringLiteral("valid.json")).trimmed();
    head.chop(1); // the closing brace
    head += ",\"padding\":\"";
    QByteArray bytes = head;
    bytes.resize(size - 2);
    for (qsizetype i = head.size(); i < bytes.size(); ++i)
        bytes[i] = filler();
    return bytes + "\"}";
}

// HTTP's "deflate" coding is the zlib format, which is what qCompress writes after its own
// four-byte length prefix.
QByteArray deflated(const QByteArray& bytes) {
    return qCompress(bytes, 1).mid(4);
}

// Hexadecimal noise compresses about two to one, far from what Qt takes for a decompression bomb.
char randomHexDigit() {
    static QRandomGenerator random(7);
    return "0123456789abcdef"[random.bounded(16)];
}

// A catalogue whose cached copy needs more room than the small file system has.
QByteArray largeManifest() {
    Manifest manifest;
    manifest.version = QStringLiteral("1.0");
    manifest.lastUpdated = QStringLiteral("2024-05-01");
    for (char32_t codePoint = 0x1F000; codePoint < 0x1F000 + 600; ++codePoint)
        manifest.emojisDict.insert(QString::number(codePoint, 16),
                                   {QString::fromUcs4(&codePoint, 1),
                                    QStringLiteral("emoji number %1").arg(codePoint - 0x1F000),
                                    QStringList{QStringLiteral("keyword"), QStringLiteral("other")},
                                    QStringLiteral("smileys"), false, std::nullopt});
    return manifest.encode();
}

QByteArray noisePng(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, random.generate());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList filesUnder(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

// A file with its content and modification time, to show that a failure left it alone.
struct FileSnapshot {
    QByteArray bytes;
    QDateTime modified;

    static FileSnapshot of(const QString& path) {
        return {readFile(path), QFileInfo(path).lastModified()};
    }
    friend bool operator==(const FileSnapshot&, const FileSnapshot&) = default;
};

// Runs the event loop until `done` (or `limit`), and returns the longest time the main thread
// went without serving a 10 ms timer meanwhile.
std::chrono::milliseconds longestStallUntil(const std::function<bool()>& done,
                                            std::chrono::milliseconds limit) {
    QEventLoop loop;
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longest = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        longest = std::max(longest, sinceTick.restart());
        if (done())
            loop.quit();
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    ticker.start(10);
    loop.exec();
    return std::chrono::milliseconds(longest);
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<ScriptedHttpServer> server;
    std::optional<LogCapture> logged;
    QString mountPoint;

    QString cacheDirectory() const { return root->filePath(QStringLiteral("Marblequill")); }
    QString cachedManifest() const { return cacheDirectory() + QStringLiteral("/manifest.json"); }

    std::unique_ptr<EmojiDataManager>
    makeManager(std::chrono::milliseconds timeout = EmojiDataManager::defaultRequestTimeout) {
        EmojiDataManager::Environment environment{server->baseUrl(), cacheDirectory()};
        environment.requestTimeout = timeout;
        return std::make_unique<EmojiDataManager>(std::move(environment));
    }

    // An expired cache, so that the manager asks the network and falls back to it.
    void writeStaleCache() {
        writeFile(cachedManifest(), ManifestFixture::cachedCopy());
        QFile file(cachedManifest());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                 QFileDevice::FileModificationTime));
    }

    // Starts a manifest fetch or an image download; `finished` becomes true with its error text.
    void start(EmojiDataManager& manager, const QString& path, std::shared_ptr<bool> finished,
               std::shared_ptr<QString> error) {
        if (path == manifestPath) {
            manager.fetchManifest(false, [=](const std::optional<ManifestError>& failure) {
                *error = failure ? failure->description() : QString();
                *finished = true;
            });
            return;
        }
        manager.downloadImage(QStringLiteral("1f600"), [=](const ImageOutcome& outcome) {
            *error = outcome.isSuccess() ? QString() : outcome.error().description();
            *finished = true;
        });
    }

    // The error text of a manifest fetch or image download; empty when it succeeded.
    QString errorOf(EmojiDataManager& manager, const QString& path) {
        auto finished = std::make_shared<bool>(false);
        auto error = std::make_shared<QString>();
        start(manager, path, finished, error);
        if (!QTest::qWaitFor([&] { return *finished; }, 20000))
            return QStringLiteral("(did not finish)");
        return *error;
    }

    // Mounts a file system of `size` at the cache folder; false when this system does not let
    // the test mount one.
    bool mountSmallDisk(const char* size) {
        QDir().mkpath(cacheDirectory());
        const QByteArray target = QFile::encodeName(cacheDirectory());
        const QByteArray options = QByteArray("size=") + size;
        if (::mount("tmpfs", target.constData(), "tmpfs", 0, options.constData()) != 0) {
            qInfo("cannot mount a small file system here: %s", std::strerror(errno));
            return false;
        }
        mountPoint = cacheDirectory();
        return true;
    }

    // Takes every free block of the small file system.
    void fillDisk() {
        QFile filler(cacheDirectory() + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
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
        if (!mountPoint.isEmpty())
            ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
        mountPoint.clear();
        root.reset();
    }

    void serviceDyingMidResponse_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("staleCache");
        QTest::newRow("manifest, stale cache") << manifestPath << true;
        QTest::newRow("manifest, no cache") << manifestPath << false;
        QTest::newRow("image") << imagePath << false;
    }

    // The service process dies with half the body sent: its connections close and nothing
    // listens any more.
    void serviceDyingMidResponse() {
        QFETCH(QString, path);
        QFETCH(bool, staleCache);
        ScriptedResponse stalled{200, path == manifestPath
                                          ? ManifestFixture::bytes(QStringLiteral("valid.json"))
                                          : noisePng(64)};
        stalled.neverEnds = true;
        server->route(path, stalled);
        const auto manager = makeManager();
        if (staleCache)
            writeStaleCache();
        const FileSnapshot before = FileSnapshot::of(cachedManifest());

        auto finished = std::make_shared<bool>(false);
        auto error = std::make_shared<QString>();
        start(*manager, path, finished, error);
        QTRY_COMPARE(server->requestCount(path), 1);
        QTest::qWait(100);
        QVERIFY(!*finished);
        server.reset();
        QTRY_VERIFY_WITH_TIMEOUT(*finished, 20000);

        if (staleCache) {
            QVERIFY2(error->isEmpty(), qPrintable(*error));
            QCOMPARE(manager->manifest()->version, QStringLiteral("cached"));
            const QString fallback =
                QStringLiteral("Network error, using cached manifest: Network error: ");
            QCOMPARE(logged->lines().filter(fallback).size(), 1);
            QCOMPARE(FileSnapshot::of(cachedManifest()), before);
            return;
        }
        QVERIFY2(error->startsWith(QStringLiteral("Network error: ")), qPrintable(*error));
        if (path == manifestPath)
            QCOMPARE(manager->loadingState(), LoadingState::error(*error));
        QCOMPARE(filesUnder(cacheDirectory()), QStringList());
    }

    void neverEndingResponseTimesOut_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("manifest") << manifestPath;
        QTest::newRow("image") << imagePath;
    }

    // The download gives up once nothing has arrived for the timeout, and the main thread serves
    // its events all the while.
    void neverEndingResponseTimesOut() {
        QFETCH(QString, path);
        ScriptedResponse stalled{200, ManifestFixture::bytes(QStringLiteral("valid.json"))};
        stalled.neverEnds = true;
        server->route(path, stalled);
        const std::chrono::milliseconds timeout = 600ms;
        const auto manager = makeManager(timeout);

        auto finished = std::make_shared<bool>(false);
        auto error = std::make_shared<QString>();
        QElapsedTimer clock;
        clock.start();
        start(*manager, path, finished, error);
        const std::chrono::milliseconds stall = longestStallUntil([&] { return *finished; }, 20s);

        QVERIFY(*finished);
        // Qt's transfer timer is a coarse one, which may fire up to 5% early.
        QVERIFY2(clock.elapsed() >= timeout.count() * 95 / 100,
                 qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(error->startsWith(QStringLiteral("Network error: ")), qPrintable(*error));
        QVERIFY2(stall < 300ms, qPrintable(QString::number(stall.count())));
        QCOMPARE(filesUnder(cacheDirectory()), QStringList());
    }

    void productionWaitsSixtySeconds() {
        QCOMPARE(EmojiDataManager::defaultRequestTimeout, std::chrono::milliseconds(60s));
        QCOMPARE(EmojiDataManager::Environment{}.requestTimeout, std::chrono::milliseconds(60s));
        QCOMPARE(EmojiDataManager::Environment::production().requestTimeout,
                 std::chrono::milliseconds(60s));
    }

    void oversizedManifest_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<bool>("refused");
        constexpr qint64 limit = EmojiDataManager::maxManifestBytes;
        QCOMPARE(limit, qint64(32) * 1024 * 1024);
        const auto space = [] { return ' '; };
        QTest::newRow("announced length past the limit")
            << manifestOfSize(limit + 1, space) << false << true;
        QTest::newRow("decodes to more than the limit")
            << deflated(manifestOfSize(limit + 1, randomHexDigit)) << true << true;
        QTest::newRow("exactly the limit") << manifestOfSize(limit, space) << false << false;
    }

    // A manifest beyond any real catalogue is refused with a clear error; the cache stays as it
    // was and stands in.
    void oversizedManifest() {
        QFETCH(QByteArray, body);
        QFETCH(bool, compressed);
        QFETCH(bool, refused);
        ScriptedResponse response{200, body};
        if (compressed)
            response.headers.append(
                qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate")));
        server->route(manifestPath, response);
        const auto manager = makeManager();
        writeStaleCache();
        const FileSnapshot before = FileSnapshot::of(cachedManifest());

        const QString error = errorOf(*manager, manifestPath);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        if (!refused) {
            QCOMPARE(manager->manifest()->version, QStringLiteral("1.0"));
            return;
        }
        QCOMPARE(manager->manifest()->version, QStringLiteral("cached"));
        QCOMPARE(logged->lines().filter(QStringLiteral("Network error, using cached manifest: ")),
                 QStringList{QStringLiteral("Network error, using cached manifest: Network error: "
                                            "Response body larger than 33554432 bytes")});
        QCOMPARE(FileSnapshot::of(cachedManifest()), before);
        // Nor does the HTTP cache keep what was refused.
        QNetworkDiskCache httpCache;
        httpCache.setCacheDirectory(TestEnvironment::home() +
                                    QStringLiteral("/cache/Marblequill/http"));
        QVERIFY(!httpCache.metaData(manager->manifestURL()).isValid());
    }

    void oversizedManifestWithoutCacheIsAnError() {
        server->route(manifestPath, {200, manifestOfSize(EmojiDataManager::maxManifestBytes + 1,
                                                         [] { return ' '; })});
        const auto manager = makeManager();

        const QString error = errorOf(*manager, manifestPath);
        QCOMPARE(error, QStringLiteral("Network error: Response body larger than 33554432 bytes"));
        QCOMPARE(manager->loadingState(), LoadingState::error(error));
        QVERIFY(!manager->manifest());
        QCOMPARE(filesUnder(cacheDirectory()), QStringList());
    }

    // Small enough to arrive in one read: Qt has the whole reply, and may have stored it in its
    // cache, by the time the decoded length shows it is too long.
    void bodyDecodingPastTheLimitInOneReadIsNotCached() {
        const QByteArray decoded(5000, 'x');
        ScriptedResponse response{200, deflated(decoded)};
        response.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate")));
        server->route(manifestPath, response);
        const QUrl url = server->baseUrl().resolved(QUrl(manifestPath));

        std::optional<HttpResponse> received;
        HttpClient::shared().get(HttpRequest{url, std::nullopt, decoded.size() - 1}, nullptr,
                                 [&](const HttpResponse& reply) { received = reply; });
        QTRY_VERIFY_WITH_TIMEOUT(received.has_value(), 20000);
        QCOMPARE(received->transportError,
                 std::optional<QString>(QStringLiteral("Response body larger than 4999 bytes")));
        QNetworkDiskCache httpCache;
        httpCache.setCacheDirectory(TestEnvironment::home() +
                                    QStringLiteral("/cache/Marblequill/http"));
        QVERIFY(!httpCache.metaData(url).isValid());
    }

    void fullDiskLeavesNoTornFile_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("staleCache");
        QTest::addColumn<bool>("nearlyFull"); // else the download is larger than the whole disk
        QTest::newRow("manifest over a stale cache") << manifestPath << true << false;
        QTest::newRow("first manifest") << manifestPath << false << false;
        QTest::newRow("image") << imagePath << false << false;
        // Small enough for Qt to buffer: the failure comes when the buffer is flushed.
        QTest::newRow("small manifest over a stale cache, disk full")
            << manifestPath << true << true;
        QTest::newRow("small image, disk full") << imagePath << false << true;
    }

    // The cache folder is a 64 KiB file system without room for the download: the write fails,
    // is reported, and whatever was there before is still there, whole.
    void fullDiskLeavesNoTornFile() {
        QFETCH(QString, path);
        QFETCH(bool, staleCache);
        QFETCH(bool, nearlyFull);
        if (!mountSmallDisk("64k"))
            QSKIP("mounting a file system is not permitted here");
        QByteArray body = path == manifestPath ? largeManifest() : noisePng(200);
        if (nearlyFull)
            body = path == manifestPath ? ManifestFixture::bytes(QStringLiteral("valid.json"))
                                        : noisePng(8);
        server->route(path, {200, body});
        const auto manager = makeManager();
        if (staleCache)
            writeStaleCache();
        if (nearlyFull)
            fillDisk();
        else
            QVERIFY(body.size() > 64 * 1024);
        const QStringList filesBefore = filesUnder(cacheDirectory());
        const FileSnapshot before = FileSnapshot::of(cachedManifest());

        const QString error = errorOf(*manager, path);
        const QString reason = QStringLiteral("No space left on device");
        if (path == manifestPath) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(manager->manifest()->version, QStringLiteral("1.0"));
            QCOMPARE(logged->lines().filter(QStringLiteral("Warning: Failed to cache manifest: ")),
                     QStringList{QStringLiteral("Warning: Failed to cache manifest: ") + reason});
        } else {
            QCOMPARE(error, QStringLiteral("Failed to save image: ") + reason);
            QVERIFY(!manager->cachedImagePathIfExists(Emoji{QStringLiteral("1f600")}));
        }
        QCOMPARE(filesUnder(cacheDirectory()), filesBefore);
        QCOMPARE(FileSnapshot::of(cachedManifest()), before);
    }

    void unwritableSettings_data() {
        QTest::addColumn<bool>("folderIsAFile");
        QTest::newRow("a folder where the settings file goes") << false;
        QTest::newRow("a file where its folder goes") << true;
    }

    // Root may write to any file whatever its mode, so the file is made impossible to write by
    // putting something else in its place.
    void unwritableSettings() {
        QFETCH(bool, folderIsAFile);
        const QString settings = SettingsFile::path();
        const QString folder = QFileInfo(settings).path();
        QVERIFY(QDir(folder).removeRecursively());
        if (folderIsAFile)
            writeFile(folder, "not a folder");
        else
            QVERIFY(QDir().mkpath(settings));
        UserDefaults::standard().reload();

        RecentEmojisManager::shared().addRecent(QStringLiteral("1f600"));
        SkinTonePreferences::shared().setPreferredSkinTone(SkinTone::medium);
        QVERIFY(!UserDefaults::standard().synchronize());

        // The session goes on with what was chosen in it.
        const Manifest manifest =
            Manifest::decode(ManifestFixture::bytes(QStringLiteral("valid.json"))).value();
        QCOMPARE(RecentEmojisManager::shared().recentEmojis(manifest).value(0).codepoint,
                 QStringLiteral("1f600"));
        QCOMPARE(SkinTonePreferences::shared().preferredSkinTone(), SkinTone(SkinTone::medium));
        QCOMPARE(QFileInfo(settings).isDir(), !folderIsAFile);

        if (folderIsAFile)
            QVERIFY(QFile::remove(folder));
        else
            QVERIFY(QDir(folder).removeRecursively());
        UserDefaults::standard().reload();
    }
};

// A GUI application: images are decoded.
MQ_TEST_MAIN_WITH(QGuiApplication, TestFaults)
#include "tst_Faults.moc"
