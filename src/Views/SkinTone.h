#pragma once

#include "Models/Emoji.h"

#include <QList>
#include <QString>

#include <optional>

// One of the six skin-tone choices. A tone is identified by its raw value: the code point of its
// Fitzpatrick modifier, or the empty text for the untoned default.
class SkinTone {
public:
    // `default` is a keyword in C++, hence `defaultTone`.
    enum Case { defaultTone, light, mediumLight, medium, mediumDark, dark };

    constexpr SkinTone(Case tone = defaultTone)
        : tone(tone) {}

    static const QList<SkinTone>& allCases();
    // Exact match against the six raw values; anything else is no tone.
    static std::optional<SkinTone> fromRawValue(const QString& rawValue);

    // Lower-case hexadecimal digits joined by "-" to text; absent when any piece is not a
    // Unicode scalar value or nothing remains after dropping empty pieces.
    static std::optional<QString> codepointToChar(const QString& codepoint);

    Case value() const { return tone; }
    QString rawValue() const;
    // The toned variant of a code-point string: the modifier always goes after the last scalar.
    QString apply(const QString& codepoint) const;
    // The toned form that is shown and typed. Without a zero-width joiner it is apply(). In a
    // joiner sequence the modifier follows each person (an emoji modifier base that is not
    // enclosed by joiners) and replaces an FE0F right after it, so every person takes the tone.
    QString tonedCodepoint(const QString& codepoint) const;
    // The emoji in this tone: the toned code point and its text; absent for the default tone,
    // an emoji without tones or a code point that is no text.
    std::optional<Emoji> tonedEmoji(const Emoji& emoji) const;
    // The waving hand in this tone, the face of the tone's button.
    QString sampleEmoji() const;

    friend bool operator==(SkinTone, SkinTone) = default;

private:
    Case tone;
};

inline size_t qHash(SkinTone tone, size_t seed = 0) {
    return qHash(tone.rawValue(), seed);
}
