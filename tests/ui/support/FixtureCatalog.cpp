#include "FixtureCatalog.h"

#include "CatalogRoutes.h"

#include "Managers/RecentEmojisManager.h"

#include <QFile>
#include <QtTest>

namespace {

const QString catalogDirectory = QStringLiteral(MQ_FIXTURES_DIR "/catalog-small");

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

} // namespace

FixtureCatalog::FixtureCatalog() {
    if (!httpServer.listen())
        qFatal("cannot listen on 127.0.0.1");
    CatalogRoutes::serve(httpServer, catalogDirectory);
    manager = std::make_unique<EmojiDataManager>(
        EmojiDataManager::Environment{httpServer.baseUrl(), cache.path()});
    RecentEmojisManager::shared().setManifestSource([this] { return manager->manifest(); });
}

FixtureCatalog::~FixtureCatalog() {
    RecentEmojisManager::shared().setManifestSource({});
}

bool FixtureCatalog::fetch(EmojiDataManager& dataManager) {
    bool finished = false;
    dataManager.fetchManifest(
        true, [&finished](const std::optional<ManifestError>&) { finished = true; });
    return QTest::qWaitFor([&finished] { return finished; }, 10000) &&
           dataManager.manifest().has_value();
}

Emoji FixtureCatalog::emoji(const QString& codepoint) const {
    const std::optional<Emoji> found = manager->manifest()->emoji(codepoint);
    if (!found)
        qFatal("no emoji %s in the fixture catalogue", qPrintable(codepoint));
    return *found;
}

QString FixtureCatalog::imagePath(const QString& codepoint) {
    return catalogDirectory + QStringLiteral("/emojis/") + codepoint + QStringLiteral(".png");
}

QByteArray FixtureCatalog::imageBytes(const QString& codepoint) {
    return readFile(imagePath(codepoint));
}

QString FixtureCatalog::imageRoute(const QString& codepoint) {
    return CatalogRoutes::imageRoute(codepoint);
}

QString FixtureCatalog::cachedImagePath(const QString& codepoint) const {
    return *manager->cachedImagePath(codepoint);
}

void FixtureCatalog::cacheImage(const QString& codepoint) const {
    if (!QFile::copy(imagePath(codepoint), cachedImagePath(codepoint)))
        qFatal("cannot cache %s", qPrintable(codepoint));
}

ScriptedResponse FixtureCatalog::response(int status, const QByteArray& body, int delayMs) {
    ScriptedResponse scripted;
    scripted.status = status;
    scripted.body = body;
    scripted.delayMs = delayMs;
    return scripted;
}

void FixtureCatalog::forgetRecents() {
    RecentEmojisManager::shared().recentEmojis(Manifest{});
}
