#include "EmojiDataManager.h"

#include "Models/CatalogueList.h"

#include "EmojiRenderer.h"
#include "SecretsFile.h"

#include "Platform/Desktop/EmojiFont.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/HttpClient.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Paths.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr auto cacheLifetime = std::chrono::seconds(86400);

const QString defaultBaseURL = QStringLiteral("https://emoji.marblequill.app");
const QString manifestFileName = QStringLiteral("manifest.json");
const QString imagesFolderName = QStringLiteral("emojis");
const QString localesFolderName = QStringLiteral("locales");

fs::path fsPath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

void createDirectoryIfNeeded(const QString& path, const QString& failurePrefix) {
    std::error_code error;
    if (fs::exists(fsPath(path), error))
        return;
    fs::create_directories(fsPath(path), error);
    if (error)
        Log::line(failurePrefix + QString::fromStdString(error.message()));
}

// The checks a manifest and an image response share, before their bodies are looked at.
template <typename Error> std::optional<Error> responseFailure(const HttpResponse& response) {
    if (response.transportError)
        return Error::networkError(*response.transportError);
    if (!response.isHttp)
        return Error::noData();
    if (response.statusCode != 200)
        return Error::httpError(response.statusCode);
    if (response.body.isEmpty())
        return Error::noData();
    return std::nullopt;
}

// A short write (a disk filling up under it) carries no reason; the next attempt reports it.
bool writeAll(QIODevice& device, QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        const qint64 written = device.write(bytes.data(), bytes.size());
        if (written <= 0)
            return false;
        bytes = bytes.sliced(written);
    }
    return true;
}

// Written beside the target and renamed over it, so that a crash or a full disk never leaves a
// torn file where a reader expects a whole one. The error's text on failure. Flushed before the
// commit: QSaveFile renames even when writing out its buffer failed, leaving an empty file.
std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && writeAll(file, bytes) && file.flush() && file.commit())
        return std::nullopt;
    return file.errorString();
}

bool isDecodableImage(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    return !reader.read().isNull();
}

qsizetype graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool drawsOneGlyphPerCharacter(const std::vector<std::vector<uint32_t>>& runs,
                               const QString& text) {
    if (runs.empty())
        return false;
    size_t glyphCount = 0;
    for (const std::vector<uint32_t>& run : runs) {
        glyphCount += run.size();
        if (std::find(run.begin(), run.end(), 0u) != run.end())
            return false;
    }
    return static_cast<qsizetype>(glyphCount) == graphemeCount(text);
}

bool showsPlaceholderFlag(const std::vector<std::vector<uint32_t>>& runs, const EmojiFont& font) {
    const std::optional<uint32_t> placeholder = font.placeholderFlagGlyph();
    return placeholder && std::any_of(runs.begin(), runs.end(), [&](const auto& run) {
               return std::find(run.begin(), run.end(), *placeholder) != run.end();
           });
}

std::optional<EmojiDataManager::Environment>& chosenSharedEnvironment() {
    static std::optional<EmojiDataManager::Environment> environment;
    return environment;
}

// What a translation leaves out is logged with its language, wherever the file came from.
Result<LocaleCatalog, QString> decodeLocale(const QString& language, const QByteArray& bytes) {
    return LocaleCatalog::decode(bytes, [&language](const QString& drop) {
        Log::line(QStringLiteral("Names in %1: %2").arg(language, drop));
    });
}

template <typename Value>
void finishLater(std::function<void(const Value&)> completion, Value value) {
    if (completion)
        Dispatch::mainAsync(
            [completion = std::move(completion), value = std::move(value)] { completion(value); });
}

} // namespace

EmojiDataManager::Environment EmojiDataManager::Environment::production() {
    return Environment{productionBaseURL(), defaultCacheDirectory()};
}

EmojiDataManager& EmojiDataManager::shared() {
    Q_ASSERT(Dispatch::isMainThread());
    static EmojiDataManager* instance = [] {
        std::optional<Environment>& chosen = chosenSharedEnvironment();
        return new EmojiDataManager(chosen ? std::move(*chosen) : Environment::production());
    }();
    return *instance;
}

void EmojiDataManager::setSharedEnvironment(Environment environment) {
    chosenSharedEnvironment() = std::move(environment);
}

EmojiDataManager::EmojiDataManager(Environment environment, QObject* parent)
    : QObject(parent)
    , environment(std::move(environment))
    , osVersion(OSVersion::current()) {
    Log::line(QStringLiteral("[OS VERSION] Detected %1 %2")
                  .arg(OSVersion::systemName(), osVersion.toString()));
    createCacheDirectoryIfNeeded();
}

std::optional<QUrl> EmojiDataManager::readBaseURL(const QString& key) {
    return SecretsFile::readURL(SecretsFile::candidatePaths(), key);
}

QUrl EmojiDataManager::productionBaseURL() {
    static const QUrl url =
        readBaseURL(QStringLiteral("PRODUCTION_BASE_URL")).value_or(QUrl(defaultBaseURL));
    return url;
}

std::optional<QString> EmojiDataManager::defaultCacheDirectory() {
    static const std::optional<QString> directory = []() -> std::optional<QString> {
        if (const auto support = Paths::applicationSupport())
            return *support + QStringLiteral("/Marblequill");
        return std::nullopt;
    }();
    return directory;
}

QUrl EmojiDataManager::appendingPathComponent(const QUrl& base, const QString& component) {
    QUrl url = base;
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + component, QUrl::TolerantMode);
    return url;
}

QUrl EmojiDataManager::manifestURL() const {
    return manifestURL(environment.baseURL);
}

QUrl EmojiDataManager::manifestURL(const QUrl& baseURL) {
    return appendingPathComponent(baseURL, manifestFileName);
}

std::optional<QString> EmojiDataManager::cachedManifestURL() const {
    if (!environment.cacheDirectory)
        return std::nullopt;
    return cachedManifestURL(*environment.cacheDirectory);
}

QString EmojiDataManager::cachedManifestURL(const QString& cacheDirectory) {
    return cacheDirectory + QLatin1Char('/') + manifestFileName;
}

std::optional<QString> EmojiDataManager::cachedImagesDirectory() const {
    if (!environment.cacheDirectory)
        return std::nullopt;
    return *environment.cacheDirectory + QLatin1Char('/') + imagesFolderName;
}

void EmojiDataManager::createCacheDirectoryIfNeeded() const {
    if (!environment.cacheDirectory) {
        Log::line(QStringLiteral("No per-user data folder: running without a disk cache"));
        return;
    }
    createDirectoryIfNeeded(*environment.cacheDirectory,
                            QStringLiteral("Failed to create cache directory: "));
    createDirectoryIfNeeded(*cachedImagesDirectory(),
                            QStringLiteral("Failed to create emoji images directory: "));
}

void EmojiDataManager::fetchManifest(bool forceRefresh, ManifestCompletion completion) {
    setLoadingState(LoadingState::loading());
    if (!forceRefresh && !isCacheExpired()) {
        if (const std::optional<Manifest> cached = loadManifestFromCache()) {
            finishWithManifest(*cached, completion);
            return;
        }
    }
    performManifestFetch([this, completion](const Result<Manifest, ManifestError>& result) {
        if (result.isSuccess()) {
            if (const auto error = saveManifestToCache(result.value()))
                Log::line(QStringLiteral("Warning: Failed to cache manifest: ") + *error);
            finishWithManifest(result.value(), completion);
            return;
        }
        if (const std::optional<Manifest> stale = loadManifestFromCache()) {
            Log::line(QStringLiteral("Network error, using cached manifest: ") +
                      result.error().description());
            finishWithManifest(*stale, completion);
            return;
        }
        setLoadingState(LoadingState::error(result.error().description()));
        finishLater<std::optional<ManifestError>>(completion, result.error());
    });
}

void EmojiDataManager::finishWithManifest(const Manifest& manifest,
                                          const ManifestCompletion& completion) {
    setManifest(manifest);
    setLoadingState(LoadingState::loaded());
    finishLater<std::optional<ManifestError>>(completion, std::nullopt);
}

bool EmojiDataManager::isCacheExpired() const {
    return isCachedFileExpired(cachedManifestURL());
}

bool EmojiDataManager::isCachedFileExpired(const std::optional<QString>& path) const {
    if (!path)
        return true;
    std::error_code error;
    const fs::file_status status = fs::status(fsPath(*path), error);
    if (status.type() == fs::file_type::not_found)
        return true;
    fs::file_time_type modified;
    if (!error)
        modified = fs::last_write_time(fsPath(*path), error);
    if (error) {
        Log::line(QStringLiteral("Failed to check cache age: ") +
                  QString::fromStdString(error.message()));
        return true;
    }
    // A modification time in the future is a negative age: fresh.
    return environment.now() - std::chrono::file_clock::to_sys(modified) > cacheLifetime;
}

std::optional<Manifest> EmojiDataManager::loadManifestFromCache() const {
    const std::optional<QString> path = cachedManifestURL();
    if (!path || !QFileInfo::exists(*path))
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        Log::line(QStringLiteral("Failed to load cached manifest: ") + file.errorString());
        return std::nullopt;
    }
    const Result<Manifest, QString> decoded = Manifest::decode(file.readAll(), &Log::line);
    if (!decoded.isSuccess()) {
        Log::line(QStringLiteral("Failed to load cached manifest: ") + decoded.error());
        return std::nullopt;
    }
    return decoded.value();
}

std::optional<QString> EmojiDataManager::saveManifestToCache(const Manifest& manifest) const {
    const std::optional<QString> path = cachedManifestURL();
    if (!path)
        return std::nullopt;
    return writeAtomically(*path, manifest.encode());
}

bool EmojiDataManager::isValidLanguage(const QString& language) {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9]+(-[a-z0-9]+)*")));
    return pattern.match(language).hasMatch();
}

std::optional<QUrl> EmojiDataManager::localeURL(const QString& language) const {
    if (!isValidLanguage(language))
        return std::nullopt;
    return appendingPathComponent(appendingPathComponent(environment.baseURL, localesFolderName),
                                  language + QStringLiteral(".json"));
}

std::optional<QString> EmojiDataManager::cachedLocalePath(const QString& language) const {
    if (!environment.cacheDirectory || !isValidLanguage(language))
        return std::nullopt;
    return *environment.cacheDirectory + QLatin1Char('/') + localesFolderName + QLatin1Char('/') +
           language + QStringLiteral(".json");
}

std::optional<EmojiDataManager::CatalogueFile>
EmojiDataManager::localeFile(const QString& language) const {
    const std::optional<QUrl> url = localeURL(language);
    if (!url)
        return std::nullopt;
    return CatalogueFile{*url, cachedLocalePath(language), QStringLiteral("names in ") + language};
}

EmojiDataManager::CatalogueFile EmojiDataManager::listFile(const QString& fileName) const {
    return CatalogueFile{appendingPathComponent(environment.baseURL, fileName),
                         environment.cacheDirectory ? std::optional(*environment.cacheDirectory +
                                                                    QLatin1Char('/') + fileName)
                                                    : std::nullopt,
                         fileName};
}

void EmojiDataManager::fetchLocale(const QStringList& languages, LocaleCompletion completion) {
    if (languages.isEmpty()) {
        finishLater<bool>(completion, false);
        return;
    }
    const QString language = languages.first();
    const QStringList others = languages.mid(1);
    const std::optional<CatalogueFile> file = localeFile(language);
    if (!file) {
        fetchLocale(others, completion);
        return;
    }
    QPointer<EmojiDataManager> self(this);
    fetchCatalogueFile<LocaleCatalog>(
        *file, [language](const QByteArray& bytes) { return decodeLocale(language, bytes); },
        [self, others, completion](const std::optional<LocaleCatalog>& locale) {
            if (!self)
                return;
            if (locale)
                self->finishWithLocale(*locale, completion);
            else
                self->fetchLocale(others, completion);
        });
}

bool EmojiDataManager::useCachedLocale(const QString& language) {
    const std::optional<CatalogueFile> file = localeFile(language);
    if (!file)
        return false;
    const std::optional<LocaleCatalog> cached = loadCachedFile<LocaleCatalog>(
        *file, [language](const QByteArray& bytes) { return decodeLocale(language, bytes); });
    if (cached)
        currentLocale = cached;
    return cached.has_value();
}

void EmojiDataManager::fetchCatalogueList(const QString& fileName,
                                          std::function<void(QStringList)> completion) {
    fetchCatalogueFile<QStringList>(listFile(fileName), &CatalogueList::decode,
                                    [completion](const std::optional<QStringList>& list) {
                                        if (completion)
                                            completion(list.value_or(QStringList()));
                                    });
}

std::optional<QStringList> EmojiDataManager::cachedCatalogueList(const QString& fileName) const {
    return loadCachedFile<QStringList>(listFile(fileName), &CatalogueList::decode);
}

template <typename T>
void EmojiDataManager::fetchCatalogueFile(const CatalogueFile& file, const FileDecoder<T>& decode,
                                          std::function<void(const std::optional<T>&)> completion) {
    if (!isCachedFileExpired(file.cachePath)) {
        if (std::optional<T> cached = loadCachedFile(file, decode)) {
            finishLater<std::optional<T>>(completion, std::move(cached));
            return;
        }
    }
    const HttpRequest request{file.url, timeoutMs(), maxManifestBytes};
    QPointer<EmojiDataManager> self(this);
    HttpClient::shared().get(
        request, this, [self, file, decode, completion](const HttpResponse& response) {
            if (!self)
                return;
            std::optional<ManifestError> failure = responseFailure<ManifestError>(response);
            if (!failure) {
                const Result<T, QString> decoded = decode(response.body);
                if (decoded.isSuccess()) {
                    self->storeCatalogueFile(file, response.body);
                    completion(decoded.value());
                    return;
                }
                failure = ManifestError::parsingError(decoded.error());
            }
            if (std::optional<T> stale = self->loadCachedFile(file, decode)) {
                Log::line(QStringLiteral("Network error, using cached %1: %2")
                              .arg(file.what, failure->description()));
                completion(stale);
                return;
            }
            Log::line(QStringLiteral("No %1: %2").arg(file.what, failure->description()));
            completion(std::nullopt);
        });
}

template <typename T>
std::optional<T> EmojiDataManager::loadCachedFile(const CatalogueFile& file,
                                                  const FileDecoder<T>& decode) const {
    if (!file.cachePath || !QFileInfo::exists(*file.cachePath))
        return std::nullopt;
    QFile cached(*file.cachePath);
    const Result<T, QString> decoded = cached.open(QIODevice::ReadOnly)
                                           ? decode(cached.readAll())
                                           : Result<T, QString>::failure(cached.errorString());
    if (!decoded.isSuccess()) {
        Log::line(QStringLiteral("Failed to load cached %1: %2").arg(file.what, decoded.error()));
        return std::nullopt;
    }
    return decoded.value();
}

// The body as it came: it decoded, so the next launch decodes it the same way.
void EmojiDataManager::storeCatalogueFile(const CatalogueFile& file, const QByteArray& body) const {
    if (!file.cachePath)
        return;
    createDirectoryIfNeeded(QFileInfo(*file.cachePath).path(),
                            QStringLiteral("Failed to create names directory: "));
    if (const std::optional<QString> error = writeAtomically(*file.cachePath, body))
        Log::line(QStringLiteral("Warning: Failed to cache %1: %2").arg(file.what, *error));
}

void EmojiDataManager::finishWithLocale(const LocaleCatalog& locale,
                                        const LocaleCompletion& completion) {
    currentLocale = locale;
    finishLater<bool>(completion, true);
}

QList<EmojiCategory> EmojiDataManager::displayCategories() const {
    if (!currentManifest)
        return {};
    QList<EmojiCategory> categories = currentManifest->categories;
    if (currentLocale)
        for (EmojiCategory& category : categories)
            category.name = currentLocale->categoryNames.value(category.id, category.name);
    return categories;
}

QString EmojiDataManager::displayName(const Emoji& emoji) const {
    if (!currentLocale)
        return emoji.name;
    const auto translated = currentLocale->emojis.constFind(emoji.codepoint);
    return translated == currentLocale->emojis.constEnd() ? emoji.name : translated->name;
}

void EmojiDataManager::performManifestFetch(FetchCompletion completion) {
    const HttpRequest request{manifestURL(), timeoutMs(), maxManifestBytes};
    HttpClient::shared().get(request, this,
                             [completion = std::move(completion)](const HttpResponse& response) {
                                 completion(manifestFrom(response));
                             });
}

Result<Manifest, ManifestError> EmojiDataManager::manifestFrom(const HttpResponse& response) {
    using Outcome = Result<Manifest, ManifestError>;
    if (const auto failure = responseFailure<ManifestError>(response))
        return Outcome::failure(*failure);
    const Result<Manifest, QString> decoded = Manifest::decode(response.body, &Log::line);
    if (!decoded.isSuccess())
        return Outcome::failure(ManifestError::parsingError(decoded.error()));
    return Outcome::success(decoded.value());
}

void EmojiDataManager::setManifest(const Manifest& manifest) {
    const std::optional<Manifest> newManifest = manifest;
    emit manifestWillChange(newManifest);
    currentManifest = newManifest;
}

void EmojiDataManager::setLoadingState(const LoadingState& newState) {
    emit loadingStateWillChange(newState);
    state = newState;
}

bool EmojiDataManager::isEmojiNativelySupported(const Emoji& emoji) {
    {
        std::lock_guard lock(cacheLock);
        const auto cached = nativeSupportCache.constFind(emoji.codepoint);
        if (cached != nativeSupportCache.constEnd())
            return *cached;
    }
    // Shaping runs outside the lock; two first calls may both compute the same answer.
    const bool supported = canRenderEmoji(emoji.character, emojiFont());
    std::lock_guard lock(cacheLock);
    nativeSupportCache.insert(emoji.codepoint, supported);
    return supported;
}

bool EmojiDataManager::canRenderEmoji(const QString& text, const EmojiFont& font) {
    const std::vector<std::vector<uint32_t>> runs = font.glyphRuns(text);
    return drawsOneGlyphPerCharacter(runs, text) && !showsPlaceholderFlag(runs, font);
}

int EmojiDataManager::timeoutMs() const {
    return static_cast<int>(environment.requestTimeout.count());
}

const EmojiFont& EmojiDataManager::emojiFont() const {
    return environment.font ? *environment.font : EmojiFont::shared();
}

bool EmojiDataManager::isValidCodepoint(const QString& codepoint) {
    // Anchored as a whole: "$" alone would also accept a trailing newline.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]+(-[0-9a-fA-F]+)*")));
    return pattern.match(codepoint).hasMatch();
}

std::optional<QUrl> EmojiDataManager::imageURL(const QString& codepoint) const {
    if (!isValidCodepoint(codepoint))
        return std::nullopt;
    return appendingPathComponent(appendingPathComponent(environment.baseURL, imagesFolderName),
                                  codepoint + QStringLiteral(".png"));
}

std::optional<QString> EmojiDataManager::cachedImagePath(const QString& codepoint) const {
    const std::optional<QString> directory = cachedImagesDirectory();
    if (!directory || !isValidCodepoint(codepoint))
        return std::nullopt;
    return *directory + QLatin1Char('/') + codepoint + QStringLiteral(".png");
}

std::optional<QString> EmojiDataManager::existingImagePath(const QString& codepoint) const {
    const std::optional<QString> path = cachedImagePath(codepoint);
    if (!path || !QFileInfo::exists(*path))
        return std::nullopt;
    return path;
}

std::optional<QString> EmojiDataManager::cachedImagePathIfExists(const Emoji& emoji) const {
    return existingImagePath(emoji.codepoint);
}

void EmojiDataManager::downloadImageIfNeeded(const QString& codepoint, ImageCompletion completion) {
    if (const std::optional<QString> path = existingImagePath(codepoint)) {
        finishLater(std::move(completion), Result<QString, ImageDownloadError>::success(*path));
        return;
    }
    downloadImage(codepoint, std::move(completion));
}

void EmojiDataManager::downloadImage(const QString& codepoint, ImageCompletion completion) {
    using Outcome = Result<QString, ImageDownloadError>;
    if (!isValidCodepoint(codepoint)) {
        finishLater(std::move(completion),
                    Outcome::failure(ImageDownloadError::invalidCodepoint()));
        return;
    }
    const std::optional<QString> path = cachedImagePath(codepoint);
    if (!path) {
        finishLater(std::move(completion), Outcome::failure(ImageDownloadError::saveFailed(
                                               QStringLiteral("No per-user data folder"))));
        return;
    }
    // Qt on its own waits for a stalled image forever; give up as a manifest download does.
    HttpClient::shared().get(
        HttpRequest{*imageURL(codepoint), timeoutMs()}, this,
        [path = *path, completion = std::move(completion)](const HttpResponse& response) {
            const Outcome outcome = storeImage(response, path);
            if (completion)
                completion(outcome);
        });
}

Result<QString, ImageDownloadError> EmojiDataManager::storeImage(const HttpResponse& response,
                                                                 const QString& path) {
    using Outcome = Result<QString, ImageDownloadError>;
    if (const auto failure = responseFailure<ImageDownloadError>(response))
        return Outcome::failure(*failure);
    if (!isDecodableImage(response.body))
        return Outcome::failure(ImageDownloadError::invalidImage());
    if (const std::optional<QString> error = writeAtomically(path, response.body))
        return Outcome::failure(ImageDownloadError::saveFailed(*error));
    return Outcome::success(path);
}

// Text the colour emoji font cannot draw would come out as missing-glyph boxes, which would hide
// the downloadable image: such an emoji has no native rendering.
std::optional<QImage> EmojiDataManager::renderNativeEmoji(const Emoji& emoji, double size) {
    if (!isEmojiNativelySupported(emoji))
        return std::nullopt;
    return EmojiRenderer::shared().renderEmoji(emoji.character, size);
}
