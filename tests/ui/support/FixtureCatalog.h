#pragma once

#include "ScriptedHttpServer.h"

#include "Managers/EmojiDataManager.h"
#include "Models/Emoji.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The small fixture catalogue served over real HTTP by the test's own server, and a data manager
// with a fresh cache folder that loads it. Every image of the catalogue is routed; tests route
// an image again to delay it or make it fail.
class FixtureCatalog {
public:
    FixtureCatalog();
    ~FixtureCatalog();

    // Fetches the manifest from the server; false when it did not load.
    [[nodiscard]] bool load() { return fetch(*manager); }
    [[nodiscard]] static bool fetch(EmojiDataManager& dataManager);

    EmojiDataManager& dataManager() { return *manager; }
    ScriptedHttpServer& server() { return httpServer; }
    Emoji emoji(const QString& codepoint) const;

    static QString imagePath(const QString& codepoint);
    static QByteArray imageBytes(const QString& codepoint);
    static QString imageRoute(const QString& codepoint);
    QString cachedImagePath(const QString& codepoint) const;
    // Puts the catalogue's image in the cache folder, as an earlier download would have.
    void cacheImage(const QString& codepoint) const;

    static ScriptedResponse response(int status, const QByteArray& body, int delayMs = 0);

    // The recent list is process-wide; resolving it against an empty catalogue empties it.
    static void forgetRecents();

private:
    ScriptedHttpServer httpServer;
    QTemporaryDir cache;
    std::unique_ptr<EmojiDataManager> manager;
};
