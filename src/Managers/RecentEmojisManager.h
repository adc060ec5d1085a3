#pragma once

#include "Models/Emoji.h"
#include "Models/Manifest.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class UserDefaults;

// The emoji chosen most recently, newest first, kept by code point across launches.
class RecentEmojisManager {
public:
    static const QString recentsChangedNotification;
    static constexpr qsizetype maxRecents = 30;

    // Yields the catalogue the data service holds at the moment, absent before one has loaded.
    using ManifestSource = std::function<std::optional<Manifest>()>;

    static RecentEmojisManager& shared();

    // Moves the code point to the front (inserting it when new) and persists the list at once.
    void addRecent(const QString& codepoint);

    // The recorded code points, newest first.
    const QStringList& codepoints() const { return recentCodepoints; }
    // Resolves against the data service's current manifest.
    QList<Emoji> recentEmojis();
    // Resolves against `manifest`, dropping for good the code points it does not know.
    QList<Emoji> recentEmojis(const Manifest& manifest);

    void setManifestSource(ManifestSource source);

    RecentEmojisManager(const RecentEmojisManager&) = delete;
    RecentEmojisManager& operator=(const RecentEmojisManager&) = delete;

private:
    friend class TestRecentEmojisManager;

    RecentEmojisManager();

    QStringList loadRecents() const;
    void saveRecents();

    UserDefaults& defaults;
    QStringList recentCodepoints;
    ManifestSource manifestSource;
};
