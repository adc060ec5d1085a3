#include "SkinTonePreferences.h"

#include "Managers/EmojiDataManager.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"

namespace {
const QString kPreferredSkinToneKey = QStringLiteral("Marblequill.preferredSkinTone");
} // namespace

const QString SkinTonePreferences::preferredSkinToneDidChangeNotification =
    QStringLiteral("SkinTonePreferences.preferredSkinToneDidChange");

SkinTonePreferences& SkinTonePreferences::shared() {
    static SkinTonePreferences preferences;
    return preferences;
}

SkinTone SkinTonePreferences::preferredSkinTone() const {
    UserDefaults& defaults = UserDefaults::standard();
    // Picks up what another process wrote since the last read.
    defaults.synchronize();
    const QVariant stored = defaults.object(kPreferredSkinToneKey);
    if (stored.typeId() != QMetaType::QString)
        return SkinTone::defaultTone;
    return SkinTone::fromRawValue(stored.toString()).value_or(SkinTone::defaultTone);
}

void SkinTonePreferences::setPreferredSkinTone(SkinTone tone) {
    const SkinTone previous = preferredSkinTone();
    UserDefaults::standard().set(kPreferredSkinToneKey, tone.rawValue());
    if (tone != previous)
        NotificationCenter::defaultCenter().post(preferredSkinToneDidChangeNotification, this);
}

QString SkinTonePreferences::applyPreferredSkinTone(const Emoji& emoji) const {
    if (!emoji.skinTones)
        return emoji.character;
    const SkinTone tone = preferredSkinTone();
    if (tone == SkinTone::defaultTone)
        return emoji.character;
    return SkinTone::codepointToChar(tone.tonedCodepoint(emoji.codepoint))
        .value_or(emoji.character);
}

Emoji SkinTonePreferences::preferredForm(const Emoji& emoji, EmojiDataManager& dataManager) const {
    const std::optional<Emoji> toned = preferredSkinTone().tonedEmoji(emoji);
    if (toned && dataManager.isEmojiNativelySupported(*toned))
        return *toned;
    return emoji;
}
