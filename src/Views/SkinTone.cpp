#include "SkinTone.h"

#include <QStringList>

#include <limits>

namespace {

constexpr char32_t kWavingHand = 0x1F44B;
constexpr char32_t kLargestScalar = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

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
