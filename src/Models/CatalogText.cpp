#include "CatalogText.h"

#include <QChar>
#include <QList>

#include <algorithm>

namespace {

constexpr QChar kPresentationSelector(0xFE0F);
constexpr char32_t kZeroWidthSpace = 0x200B;
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kFirstTag = 0xE0020;
constexpr char32_t kLastTag = 0xE007F;
constexpr char32_t kLastScalar = 0x10FFFF;
// U+10FFFF is six digits: a longer piece is no scalar value, whatever its leading zeros.
constexpr qsizetype kMaxHexDigits = 6;

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isHexNumber(QStringView piece) {
    return !piece.isEmpty() && std::all_of(piece.begin(), piece.end(), isHexDigit);
}

std::optional<char32_t> scalarOf(QStringView piece) {
    if (!isHexNumber(piece) || piece.size() > kMaxHexDigits)
        return std::nullopt;
    const uint value = piece.toUInt(nullptr, 16);
    if (value > kLastScalar || QChar::isSurrogate(value))
        return std::nullopt;
    return static_cast<char32_t>(value);
}

// Controls, line and paragraph separators, format characters (every bidi control among them)
// and halves of surrogate pairs standing alone.
bool isHidingCategory(QChar::Category category) {
    switch (category) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// Sequences join people with U+200D and spell subdivision flags with tag characters; the
// variation selectors and the keycap mark are no format characters.
bool isAllowedInEmojiSequence(char32_t c) {
    return !isHidingCategory(QChar::category(c)) || c == kZeroWidthJoiner ||
           (c >= kFirstTag && c <= kLastTag);
}

// Bengali and Hindi names join letters with U+200C and U+200D, Thai ones separate words with
// U+200B.
bool isAllowedInName(char32_t c) {
    return !isHidingCategory(QChar::category(c)) || (c >= kZeroWidthSpace && c <= kZeroWidthJoiner);
}

// By code point, with a lone surrogate as itself, so that malformed text never slips through as
// a replacement character.
template <typename Allowed> bool everyCodePoint(QStringView text, Allowed allowed) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!allowed(c))
            return false;
    }
    return true;
}

QString withoutPresentationSelectors(QStringView text) {
    return text.toString().remove(kPresentationSelector);
}

} // namespace

std::optional<QString> CatalogText::textOfKey(QStringView key) {
    QString text;
    for (const QStringView piece : key.split(u'-')) {
        const std::optional<char32_t> scalar = scalarOf(piece);
        if (!scalar)
            return std::nullopt;
        // One by one: QString::fromUcs4 would take a leading U+FEFF for a byte-order mark.
        text += QChar::fromUcs4(*scalar);
    }
    return text;
}

bool CatalogText::isEmojiSequenceOf(QStringView text, QStringView key) {
    const std::optional<QString> named = textOfKey(key);
    if (!named)
        return false;
    const QString essential = withoutPresentationSelectors(text);
    return !essential.isEmpty() && essential == withoutPresentationSelectors(*named) &&
           everyCodePoint(text, isAllowedInEmojiSequence);
}

bool CatalogText::isDisplayable(QStringView text) {
    return everyCodePoint(text, isAllowedInName);
}

bool CatalogText::isDisplayable(const QStringList& texts) {
    return std::all_of(texts.begin(), texts.end(),
                       [](const QString& text) { return isDisplayable(text); });
}

bool CatalogText::isDisplayableIcon(QStringView icon) {
    if (const std::optional<QString> named = textOfKey(icon))
        return everyCodePoint(*named, isAllowedInEmojiSequence);
    const QList<QStringView> pieces = icon.split(u'-');
    return isDisplayable(icon) && std::none_of(pieces.begin(), pieces.end(), isHexNumber);
}

QString CatalogText::refusedCharacters() {
    return QStringLiteral("a control, line-break, bidi or format character");
}
