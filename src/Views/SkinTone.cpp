#include "SkinTone.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

constexpr char32_t kWavingHand = 0x1F44B;
constexpr char32_t kLargestScalar = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;
const QString kZeroWidthJoiner = QStringLiteral("200d");
const QString kVariationSelector16 = QStringLiteral("fe0f");

struct ScalarRange {
    char32_t first;
    char32_t last;
};

// Emoji_Modifier_Base of Unicode 17.0 (emoji-data.txt).
constexpr ScalarRange kEmojiModifierBases[] = {
    {0x261D, 0x261D},   {0x26F9, 0x26F9},   {0x270A, 0x270D},   {0x1F385, 0x1F385},
    {0x1F3C2, 0x1F3C4}, {0x1F3C7, 0x1F3C7}, {0x1F3CA, 0x1F3CC}, {0x1F442, 0x1F443},
    {0x1F446, 0x1F450}, {0x1F466, 0x1F478}, {0x1F47C, 0x1F47C}, {0x1F481, 0x1F483},
    {0x1F485, 0x1F487}, {0x1F48F, 0x1F48F}, {0x1F491, 0x1F491}, {0x1F4AA, 0x1F4AA},
    {0x1F574, 0x1F575}, {0x1F57A, 0x1F57A}, {0x1F590, 0x1F590}, {0x1F595, 0x1F596},
    {0x1F645, 0x1F647}, {0x1F64B, 0x1F64F}, {0x1F6A3, 0x1F6A3}, {0x1F6B4, 0x1F6B6},
    {0x1F6C0, 0x1F6C0}, {0x1F6CC, 0x1F6CC}, {0x1F90C, 0x1F90C}, {0x1F90F, 0x1F90F},
    {0x1F918, 0x1F91F}, {0x1F926, 0x1F926}, {0x1F930, 0x1F939}, {0x1F93C, 0x1F93E},
    {0x1F977, 0x1F977}, {0x1F9B5, 0x1F9B6}, {0x1F9B8, 0x1F9B9}, {0x1F9BB, 0x1F9BB},
    {0x1F9CD, 0x1F9CF}, {0x1F9D1, 0x1F9DD}, {0x1FAC3, 0x1FAC5}, {0x1FAF0, 0x1FAF8},
};

int hexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// One or more hexadecimal digits after an optional single "+", as an unsigned 32-bit value.
// Hand-written because QString::toUInt also takes white space and a "0x" prefix.
std::optional<quint32> parseHex32(QStringView piece) {
    if (piece.startsWith(u'+'))
        piece = piece.mid(1);
    if (piece.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : piece) {
        const int digit = hexDigitValue(c.unicode());
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<quint64>(digit);
        if (value > std::numeric_limits<quint32>::max())
            return std::nullopt;
    }
    return static_cast<quint32>(value);
}

bool isScalarValue(quint32 value) {
    return value <= kLargestScalar && (value < kFirstSurrogate || value > kLastSurrogate);
}

bool isEmojiModifierBase(QStringView piece) {
    const std::optional<quint32> value = parseHex32(piece);
    if (!value)
        return false;
    return std::any_of(std::begin(kEmojiModifierBases), std::end(kEmojiModifierBases),
                       [scalar = *value](ScalarRange range) {
                           return scalar >= range.first && scalar <= range.last;
                       });
}

bool isPiece(const QString& piece, const QString& scalar) {
    return piece.compare(scalar, Qt::CaseInsensitive) == 0;
}

} // namespace

const QList<SkinTone>& SkinTone::allCases() {
    static const QList<SkinTone> cases{defaultTone, light, mediumLight, medium, mediumDark, dark};
    return cases;
}

std::optional<SkinTone> SkinTone::fromRawValue(const QString& rawValue) {
    for (const SkinTone tone : allCases())
        if (tone.rawValue() == rawValue)
            return tone;
    return std::nullopt;
}

QString SkinTone::rawValue() const {
    switch (tone) {
    case defaultTone:
        return QString();
    case light:
        return QStringLiteral("1f3fb");
    case mediumLight:
        return QStringLiteral("1f3fc");
    case medium:
        return QStringLiteral("1f3fd");
    case mediumDark:
        return QStringLiteral("1f3fe");
    case dark:
        return QStringLiteral("1f3ff");
    }
    return QString();
}

QString SkinTone::apply(const QString& codepoint) const {
    if (tone == defaultTone)
        return codepoint;
    return codepoint + QLatin1Char('-') + rawValue();
}

QString SkinTone::tonedCodepoint(const QString& codepoint) const {
    const QStringList pieces = codepoint.split(QLatin1Char('-'));
    if (tone == defaultTone || !pieces.contains(kZeroWidthJoiner, Qt::CaseInsensitive))
        return apply(codepoint);
    QStringList toned;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        toned.append(pieces[i]);
        const bool selectorFollows = isPiece(pieces.value(i + 1), kVariationSelector16);
        const QString next = pieces.value(selectorFollows ? i + 2 : i + 1);
        const bool enclosed =
            isPiece(pieces.value(i - 1), kZeroWidthJoiner) && isPiece(next, kZeroWidthJoiner);
        if (!isEmojiModifierBase(pieces[i]) || enclosed)
            continue;
        toned.append(rawValue());
        if (selectorFollows)
            ++i;
    }
    return toned.join(QLatin1Char('-'));
}

std::optional<Emoji> SkinTone::tonedEmoji(const Emoji& emoji) const {
    if (tone == defaultTone || !emoji.skinTones)
        return std::nullopt;
    const QString codepoint = tonedCodepoint(emoji.codepoint);
    const std::optional<QString> text = codepointToChar(codepoint);
    if (!text)
        return std::nullopt;
    Emoji toned = emoji;
    toned.codepoint = codepoint;
    toned.character = *text;
    return toned;
}

QString SkinTone::sampleEmoji() const {
    return codepointToChar(apply(QString::number(kWavingHand, 16))).value_or(QString());
}

std::optional<QString> SkinTone::codepointToChar(const QString& codepoint) {
    const QStringList pieces = codepoint.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    QString text;
    for (const QString& piece : pieces) {
        const std::optional<quint32> value = parseHex32(piece);
        if (!value || !isScalarValue(*value))
            return std::nullopt;
        // One by one: QString::fromUcs4 would take a leading U+FEFF for a byte-order mark and
        // drop it, leaving "feff" with no text at all.
        text += QChar::fromUcs4(*value);
    }
    return text;
}
