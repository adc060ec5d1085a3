#pragma once

#include "Views/SkinTone.h"

#include "Models/Emoji.h"

#include <QString>

class EmojiDataManager;

// The user's preferred skin tone. It lives only in the preference store, so whatever writes the
// key (another instance, a hand edit) is what the next read returns.
class SkinTonePreferences {
public:
    static const QString preferredSkinToneDidChangeNotification;

    static SkinTonePreferences& shared();

    SkinTone preferredSkinTone() const;
    // Always stores; notifies only when the tone differs from the one stored before.
    void setPreferredSkinTone(SkinTone tone);

    // The text a cell shows for the emoji: toned from its code point when it takes tones and a
    // tone is preferred, its own character otherwise.
    QString applyPreferredSkinTone(const Emoji& emoji) const;
    // What a cell shows and a choice types: the emoji in the preferred tone when the colour
    // font draws that toned text, the emoji itself otherwise.
    Emoji preferredForm(const Emoji& emoji, EmojiDataManager& dataManager) const;

    SkinTonePreferences(const SkinTonePreferences&) = delete;
    SkinTonePreferences& operator=(const SkinTonePreferences&) = delete;

private:
    SkinTonePreferences() = default;
};
