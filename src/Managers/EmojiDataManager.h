#pragma once

#include "ImageDownloadError.h"
#include "LoadingState.h"
#include "ManifestError.h"

#include "Models/Emoji.h"
#include "Models/LocaleCatalog.h"
#include "Models/Manifest.h"
#include "Platform/Foundation/OSVersion.h"
#include "Platform/Foundation/Result.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

class EmojiFont;
struct HttpResponse;

// The single owner of the emoji catalogue at run time: finds the data service, loads the
// manifest from the disk cache or over HTTP, and keeps the emoji image cache. Bound to the main
// thread, apart from isEmojiNativelySupported, which any thread may call.
class EmojiDataManager : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::system_clock;
    // Called on the main thread once `manifest` is set; with the download error when neither the
    // network nor the cache gave a catalogue.
    using ManifestCompletion = std::function<void(const std::optional<ManifestError>& error)>;
    // Called on the main thread with the cached image's file path.
    using ImageCompletion = std::function<void(const Result<QString, ImageDownloadError>& result)>;
    // Called on the main thread once `locale` is settled, with whether one was found.
    using LocaleCompletion = std::function<void(bool found)>;

    // A download that receives nothing for this long fails.
    static constexpr std::chrono::milliseconds defaultRequestTimeout = std::chrono::seconds(60);
    // A manifest longer than this is refused: the full catalogue is about 0.6 MiB, so only a
    // broken or hostile service sends one, and decoding it would hold the main thread.
    static constexpr qint64 maxManifestBytes = 32 * 1024 * 1024;

    // Where the data lives. The running application uses production(); tests their own.
    struct Environment {
        QUrl baseURL;
        // The cache folder; absent when no per-user data folder exists (no disk cache then).
        std::optional<QString> cacheDirectory;
        std::function<Clock::time_point()> now = &Clock::now;
        // The colour emoji font for the native-rendering test; the system's when null.
        const EmojiFont* font = nullptr;
        std::chrono::milliseconds requestTimeout = defaultRequestTimeout;

        static Environment production();
    };

    static EmojiDataManager& shared();
    // Where shared() finds its data instead of production(); only before the first shared().
    // For a process that serves a catalogue of its own to the whole application, as tests do.
    static void setSharedEnvironment(Environment environment);
    explicit EmojiDataManager(Environment environment, QObject* parent = nullptr);

    // The first "secrets.txt" setting named `key`, as a URL.
    static std::optional<QUrl> readBaseURL(const QString& key);
    static QUrl productionBaseURL();
    static std::optional<QString> defaultCacheDirectory();

    QUrl baseURL() const { return environment.baseURL; }
    QUrl manifestURL() const;
    static QUrl manifestURL(const QUrl& baseURL);
    std::optional<QString> cacheDirectory() const { return environment.cacheDirectory; }
    // The cached manifest file's path; absent without a disk cache.
    std::optional<QString> cachedManifestURL() const;
    static QString cachedManifestURL(const QString& cacheDirectory);
    std::optional<QString> cachedImagesDirectory() const;
    OSVersion currentOSVersion() const { return osVersion; }

    const std::optional<Manifest>& manifest() const { return currentManifest; }
    const LoadingState& loadingState() const { return state; }

    // Loads the catalogue: from a fresh cache unless `forceRefresh`, else from the network,
    // falling back to a stale cache when the download fails.
    void fetchManifest(bool forceRefresh, ManifestCompletion completion);

    // Names and keywords in the first of `languages` ("de", "es-mx") that the service or the
    // cache has, from <base>/locales/<language>.json, kept like the manifest: a cached copy at
    // most 24 hours old is used without a request, an older one when the download fails.
    void fetchLocale(const QStringList& languages, LocaleCompletion completion);
    const std::optional<LocaleCatalog>& locale() const { return currentLocale; }
    // The cached names in `language`, whatever their age, become the locale at once: a launch
    // never waits on the network for a language it has seen before. False without a usable copy.
    bool useCachedLocale(const QString& language);
    // A list served beside the manifest (CatalogueList: languages.json, popularity.json), kept
    // like the names: from a cache at most 24 hours old, else downloaded, else a stale cache;
    // empty when none of them gives one.
    void fetchCatalogueList(const QString& fileName, std::function<void(QStringList)> completion);
    // The cached copy of such a list, whatever its age.
    std::optional<QStringList> cachedCatalogueList(const QString& fileName) const;
    // The manifest's categories, named in the locale's language where it has a name.
    QList<EmojiCategory> displayCategories() const;
    // The emoji's name in the locale's language where it has one, else the manifest's.
    QString displayName(const Emoji& emoji) const;
    // A language names a file and a URL only as lower-case letters, digits and inner "-".
    static bool isValidLanguage(const QString& language);
    std::optional<QUrl> localeURL(const QString& language) const;
    std::optional<QString> cachedLocalePath(const QString& language) const;

    // True when the colour emoji font draws the emoji as one glyph per character, none missing.
    // Remembered per code point; safe on any thread.
    bool isEmojiNativelySupported(const Emoji& emoji);
    static bool canRenderEmoji(const QString& text, const EmojiFont& font);

    // A code point names a file and a URL only when it is hexadecimal scalars joined by "-".
    static bool isValidCodepoint(const QString& codepoint);
    std::optional<QUrl> imageURL(const QString& codepoint) const;
    std::optional<QString> cachedImagePath(const QString& codepoint) const;
    // The cached image when a file exists there, whatever its content.
    std::optional<QString> cachedImagePathIfExists(const Emoji& emoji) const;
    void downloadImageIfNeeded(const QString& codepoint, ImageCompletion completion);
    void downloadImage(const QString& codepoint, ImageCompletion completion);
    // The emoji's text drawn as an image by the shared renderer. Main thread only.
    std::optional<QImage> renderNativeEmoji(const Emoji& emoji, double size);

signals:
    // Emitted before the value changes: manifest() and loadingState() still hold the old one.
    void manifestWillChange(const std::optional<Manifest>& newManifest);
    void loadingStateWillChange(const LoadingState& newState);

private:
    // A file beside the manifest: where it is served, where its copy is cached, and how log
    // lines name it ("names in de").
    struct CatalogueFile {
        QUrl url;
        std::optional<QString> cachePath;
        QString what;
    };
    template <typename T> using FileDecoder = std::function<Result<T, QString>(const QByteArray&)>;
    template <typename T>
    void fetchCatalogueFile(const CatalogueFile& file, const FileDecoder<T>& decode,
                            std::function<void(const std::optional<T>&)> completion);
    template <typename T>
    std::optional<T> loadCachedFile(const CatalogueFile& file, const FileDecoder<T>& decode) const;
    void storeCatalogueFile(const CatalogueFile& file, const QByteArray& body) const;
    std::optional<CatalogueFile> localeFile(const QString& language) const;
    CatalogueFile listFile(const QString& fileName) const;

    using FetchCompletion = std::function<void(const Result<Manifest, ManifestError>& result)>;

    static QUrl appendingPathComponent(const QUrl& base, const QString& component);
    static Result<Manifest, ManifestError> manifestFrom(const HttpResponse& response);
    static Result<QString, ImageDownloadError> storeImage(const HttpResponse& response,
                                                          const QString& path);

    void createCacheDirectoryIfNeeded() const;
    bool isCacheExpired() const;
    bool isCachedFileExpired(const std::optional<QString>& path) const;
    void finishWithLocale(const LocaleCatalog& locale, const LocaleCompletion& completion);
    std::optional<Manifest> loadManifestFromCache() const;
    // The error's text when the manifest could not be written.
    std::optional<QString> saveManifestToCache(const Manifest& manifest) const;
    void performManifestFetch(FetchCompletion completion);
    void finishWithManifest(const Manifest& manifest, const ManifestCompletion& completion);
    std::optional<QString> existingImagePath(const QString& codepoint) const;
    const EmojiFont& emojiFont() const;
    int timeoutMs() const;

    void setManifest(const Manifest& manifest);
    void setLoadingState(const LoadingState& newState);

    Environment environment;
    std::optional<Manifest> currentManifest;
    std::optional<LocaleCatalog> currentLocale;
    LoadingState state = LoadingState::idle();
    OSVersion osVersion;
    QHash<QString, bool> nativeSupportCache;
    std::mutex cacheLock;
};
