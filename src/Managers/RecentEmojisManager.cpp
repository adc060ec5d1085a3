#include "RecentEmojisManager.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"

namespace {

const QString kRecentEmojisKey = QStringLiteral("recentEmojis");

// The settings file stores a one-entry list as a bare string; a hand-edited file may hold any
// type at all, which reads as no recents.
QStringList codepointsFrom(const QVariant& stored) {
    if (stored.typeId() == QMetaType::QStringList)
        return stored.toStringList();
    if (stored.typeId() == QMetaType::QString && !stored.toString().isEmpty())
        return {stored.toString()};
    return {};
}

} // namespace

const QString RecentEmojisManager::recentsChangedNotification =
    QStringLiteral("RecentEmojisManager.recentsChanged");

RecentEmojisManager& RecentEmojisManager::shared() {
    static RecentEmojisManager manager;
    return manager;
}

RecentEmojisManager::RecentEmojisManager()
    : defaults(UserDefaults::standard())
    , recentCodepoints(loadRecents()) {}

QStringList RecentEmojisManager::loadRecents() const {
    const QStringList stored = codepointsFrom(defaults.object(kRecentEmojisKey));
    Log::line(QStringLiteral("RecentEmojisManager: Loaded %1 recent emojis from UserDefaults")
                  .arg(stored.size()));
    return stored;
}

void RecentEmojisManager::saveRecents() {
    defaults.set(kRecentEmojisKey, recentCodepoints);
}

void RecentEmojisManager::addRecent(const QString& codepoint) {
    recentCodepoints.removeAll(codepoint);
    recentCodepoints.prepend(codepoint);
    if (recentCodepoints.size() > maxRecents)
        recentCodepoints.resize(maxRecents);
    saveRecents();
    NotificationCenter::defaultCenter().post(recentsChangedNotification, this,
                                             {{QStringLiteral("codepoints"), recentCodepoints}});
    // One-pass arg(): a stored code point may contain "%2" itself.
    Log::line(QStringLiteral("RecentEmojisManager: Added '%1' to recents (total: %2)")
                  .arg(codepoint, QString::number(recentCodepoints.size())));
}

void RecentEmojisManager::setManifestSource(ManifestSource source) {
    manifestSource = std::move(source);
}

QList<Emoji> RecentEmojisManager::recentEmojis() {
    const std::optional<Manifest> manifest =
        manifestSource ? manifestSource() : std::optional<Manifest>();
    if (!manifest) {
        Log::line(
            QStringLiteral("RecentEmojisManager: Cannot resolve emojis - manifest not loaded"));
        return {};
    }
    return recentEmojis(*manifest);
}

QList<Emoji> RecentEmojisManager::recentEmojis(const Manifest& manifest) {
    QList<Emoji> result;
    QStringList valid;
    for (const QString& codepoint : std::as_const(recentCodepoints)) {
        if (std::optional<Emoji> emoji = manifest.emoji(codepoint)) {
            result.append(std::move(*emoji));
            valid.append(codepoint);
        } else {
            Log::line(QStringLiteral("RecentEmojisManager: Codepoint '%1' not found in manifest, "
                                     "removing from recents")
                          .arg(codepoint));
        }
    }
    if (valid.size() < recentCodepoints.size()) {
        const qsizetype removed = recentCodepoints.size() - valid.size();
        recentCodepoints = valid;
        saveRecents();
        Log::line(
            QStringLiteral("RecentEmojisManager: Cleaned up %1 invalid codepoints").arg(removed));
    }
    return result;
}
