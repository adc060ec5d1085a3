#include "IniValueCodec.h"

#include <QDataStream>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

bool isBlank(QChar ch) {
    return ch == u' ' || ch == u'\t';
}

bool isHexDigit(char16_t ch) {
    return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

int digitValue(char ch, int base) {
    const int value = (ch >= '0' && ch <= '9')   ? ch - '0'
                      : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
                      : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10
                                                 : -1;
    return value < base ? value : -1;
}

// The C escapes Qt's reader knows by letter, and what each stands for.
constexpr std::pair<char, char> kNamedEscapes[] = {
    {'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'},  {'t', '\t'},
    {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'},
};

// ---- keys

bool isPlainKeyCharacter(char16_t ch) {
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') ||
           ch == u'_' || ch == u'-' || ch == u'.';
}

QByteArray upperHex(char16_t ch, int width) {
    return QByteArray::number(ch, 16).toUpper().rightJustified(width, '0');
}

// A %XX or %UXXXX at `at`: the character and how many characters of `text` it spans.
std::optional<std::pair<QChar, qsizetype>> percentEscapeAt(const QString& text, qsizetype at) {
    if (at + 1 >= text.size())
        return std::nullopt;
    const bool wide = text.at(at + 1) == u'U';
    const qsizetype digitsStart = at + (wide ? 2 : 1);
    const qsizetype digits = wide ? 4 : 2;
    if (digitsStart + digits > text.size())
        return std::nullopt;
    bool ok = false;
    const ushort code = QStringView(text).sliced(digitsStart, digits).toUShort(&ok, 16);
    if (!ok)
        return std::nullopt;
    return std::pair(QChar(code), digitsStart + digits - at);
}

// ---- writing values

QString plainText(const QString& text) {
    // A NUL cannot stand in a plain string; a leading '@' would read as a type.
    if (text.contains(QChar::Null))
        return QStringLiteral("@String(") + text + u')';
    if (text.startsWith(u'@'))
        return u'@' + text;
    return text;
}

QString streamedText(const QVariant& value) {
    const bool isDateTime = value.typeId() == QMetaType::QDateTime;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(isDateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
    stream << value;
    return (isDateTime ? QStringLiteral("@DateTime(") : QStringLiteral("@Variant(")) +
           QLatin1StringView(bytes) + u')';
}

QString variantText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return QStringLiteral("@ByteArray(") + QLatin1StringView(value.toByteArray()) + u')';
    case QMetaType::QKeySequence:
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double:
        return plainText(value.toString());
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return QString::asprintf("@Size(%d %d)", s.width(), s.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return QString::asprintf("@Point(%d %d)", p.x(), p.y());
    }
    default:
        return streamedText(value);
    }
}

const char* namedEscape(char16_t ch) {
    switch (ch) {
    case u'\0':
        return "\\0";
    case u'\a':
        return "\\a";
    case u'\b':
        return "\\b";
    case u'\f':
        return "\\f";
    case u'\n':
        return "\\n";
    case u'\r':
        return "\\r";
    case u'\t':
        return "\\t";
    case u'\v':
        return "\\v";
    case u'"':
        return "\\\"";
    case u'\\':
        return "\\\\";
    default:
        return nullptr;
    }
}

QByteArray hexEscape(char16_t ch) {
    return "\\x" + QByteArray::number(ch, 16);
}

QByteArray escapedString(const QString& text) {
    // The binary forms keep their bytes as Latin-1, escaping those above ASCII.
    const bool asUtf8 = !(text.startsWith(QLatin1StringView("@ByteArray(")) ||
                          text.startsWith(QLatin1StringView("@Variant(")) ||
                          text.startsWith(QLatin1StringView("@DateTime(")));
    // One encoder for the whole string, as Qt's, so that surrogate pairs encode as one.
    QStringEncoder utf8(QStringEncoder::Utf8);
    QByteArray result;
    bool escapeHexDigits = false;
    for (const QChar qch : text) {
        const char16_t ch = qch.unicode();
        // A hex digit right after \0 or \xNN would read as part of that escape.
        if (escapeHexDigits && isHexDigit(ch)) {
            result += hexEscape(ch);
            continue;
        }
        escapeHexDigits = false;
        if (const char* escape = namedEscape(ch)) {
            result += escape;
            escapeHexDigits = ch == u'\0';
        } else if (ch <= 0x1F || (ch >= 0x7F && !asUtf8)) {
            result += hexEscape(ch);
            escapeHexDigits = true;
        } else if (asUtf8) {
            result += utf8(QStringView(&qch, 1));
        } else {
            result += char(ch);
        }
    }
    const bool needsQuotes = text.contains(u';') || text.contains(u',') || text.contains(u'=') ||
                             (!result.isEmpty() && (result.front() == ' ' || result.back() == ' '));
    return needsQuotes ? '"' + result + '"' : result;
}

QByteArray escapedList(const QVariantList& items) {
    // An empty list has no item to write; Qt writes it as an invalid value, which reads back
    // as an empty list.
    if (items.isEmpty())
        return "@Invalid()";
    QByteArrayList escaped;
    for (const QVariant& item : items)
        escaped.append(escapedString(variantText(item)));
    return escaped.join(", ");
}

// ---- reading values

// Qt's splitting of "@Rect(1 2 3 4)" into its numbers, quirks included.
QStringList typeArguments(const QString& text, qsizetype openingParenthesis) {
    QStringList arguments;
    QString argument;
    for (const QChar ch : QStringView(text).sliced(openingParenthesis + 1)) {
        if (ch == u')') {
            arguments.append(argument);
        } else if (ch == u' ') {
            arguments.append(argument);
            argument.clear();
        } else {
            argument.append(ch);
        }
    }
    return arguments;
}

QVariant streamedVariant(const QString& text) {
    const bool isDateTime = text.at(1) == u'D';
    QByteArray bytes = QStringView(text).sliced(isDateTime ? 10 : 9).toLatin1();
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream.setVersion(isDateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
    QVariant result;
    stream >> result;
    return result;
}

std::optional<QVariant> geometryVariant(const QString& text) {
    if (text.startsWith(QLatin1StringView("@Rect("))) {
        const QStringList n = typeArguments(text, 5);
        if (n.size() == 4)
            return QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
    } else if (text.startsWith(QLatin1StringView("@Size("))) {
        const QStringList n = typeArguments(text, 5);
        if (n.size() == 2)
            return QSize(n[0].toInt(), n[1].toInt());
    } else if (text.startsWith(QLatin1StringView("@Point("))) {
        const QStringList n = typeArguments(text, 6);
        if (n.size() == 2)
            return QPoint(n[0].toInt(), n[1].toInt());
    }
    return std::nullopt;
}

// The @Type(...) forms; text starts with '@' and ends with ')'.
std::optional<QVariant> typedVariant(const QString& text) {
    if (text.startsWith(QLatin1StringView("@ByteArray(")))
        return QStringView(text).sliced(11).chopped(1).toLatin1();
    if (text.startsWith(QLatin1StringView("@String(")))
        return QStringView(text).sliced(8).chopped(1).toString();
    if (text.startsWith(QLatin1StringView("@Variant(")) ||
        text.startsWith(QLatin1StringView("@DateTime(")))
        return streamedVariant(text);
    if (text == QLatin1StringView("@Invalid()"))
        return QVariant();
    return geometryVariant(text);
}

QVariant textVariant(const QString& text) {
    if (!text.startsWith(u'@'))
        return text;
    if (text.endsWith(u')')) {
        if (std::optional<QVariant> typed = typedVariant(text))
            return *typed;
    }
    return text.startsWith(QLatin1StringView("@@")) ? text.sliced(1) : text;
}

bool isTypedItem(const QString& item) {
    return item.startsWith(u'@') && !item.startsWith(QLatin1StringView("@@"));
}

QVariant listVariant(QStringList items) {
    // One typed item makes the whole list a QVariantList; otherwise it stays a string list.
    if (std::any_of(items.cbegin(), items.cend(), isTypedItem)) {
        QVariantList variants;
        for (const QString& item : items)
            variants.append(textVariant(item));
        return variants;
    }
    for (QString& item : items) {
        if (item.startsWith(u'@'))
            item.remove(0, 1);
    }
    return items;
}

// Where the reading of one value stands. The bytes between escapes, quotes and commas go
// through one stateful decoder, as in Qt, so that even broken UTF-8 reads the same.
struct ValueScan {
    explicit ValueScan(QByteArrayView text)
        : text(text) {}

    QByteArrayView text;
    qsizetype pos = 0;
    QStringDecoder utf8{QStringDecoder::Utf8};
    QString item;
    QStringList items;
    bool isList = false;
    bool inQuotes = false;
    bool itemIsQuoted = false;
    // Trailing blanks of an unquoted item are dropped, but only those after this point: an
    // escape or a closing quote moves it on.
    qsizetype keepUpTo = 0;
};

void skipBlanks(ValueScan& scan) {
    while (scan.pos < scan.text.size() && isBlank(QChar(scan.text.at(scan.pos))))
        ++scan.pos;
    scan.keepUpTo = scan.item.size();
}

void dropTrailingBlanks(ValueScan& scan) {
    while (scan.item.size() > scan.keepUpTo && isBlank(scan.item.back()))
        scan.item.chop(1);
}

// \x1F or \101, up to the first character that is not a digit. False when the text ends in it.
bool readNumericEscape(ValueScan& scan, int base, char16_t code) {
    int digit = -1;
    while (scan.pos < scan.text.size() && (digit = digitValue(scan.text.at(scan.pos), base)) >= 0) {
        code = char16_t(code * base + digit);
        ++scan.pos;
    }
    scan.item += QChar(code);
    scan.keepUpTo = scan.item.size();
    return scan.pos < scan.text.size();
}

// From a backslash on. False when the text ends inside the escape.
bool readEscape(ValueScan& scan) {
    ++scan.pos;
    if (scan.pos >= scan.text.size())
        return false;
    const char ch = scan.text.at(scan.pos++);
    for (const auto& [letter, meaning] : kNamedEscapes) {
        if (ch == letter) {
            scan.item += QLatin1Char(meaning);
            scan.keepUpTo = scan.item.size();
            return true;
        }
    }
    if (ch == 'x') {
        if (scan.pos >= scan.text.size())
            return false;
        if (digitValue(scan.text.at(scan.pos), 16) >= 0)
            return readNumericEscape(scan, 16, 0);
    } else if (const int octal = digitValue(ch, 8); octal >= 0) {
        return readNumericEscape(scan, 8, char16_t(octal));
    } else if (ch == '\n' || ch == '\r') {
        // A line continued on the next: \n, \r, \r\n and \n\r all end a line.
        const char next = scan.pos < scan.text.size() ? scan.text.at(scan.pos) : '\0';
        if ((next == '\n' || next == '\r') && next != ch)
            ++scan.pos;
    }
    // Any other escaped character is dropped.
    scan.keepUpTo = scan.item.size();
    return true;
}

void readQuote(ValueScan& scan) {
    ++scan.pos;
    scan.itemIsQuoted = true;
    scan.inQuotes = !scan.inQuotes;
    if (!scan.inQuotes)
        skipBlanks(scan);
}

void endItem(ValueScan& scan) {
    if (!scan.itemIsQuoted)
        dropTrailingBlanks(scan);
    scan.isList = true;
    scan.items.append(scan.item);
    scan.item.clear();
    scan.itemIsQuoted = false;
    ++scan.pos;
    skipBlanks(scan);
}

void readPlainRun(ValueScan& scan) {
    qsizetype end = scan.pos + 1;
    while (end < scan.text.size() && !QByteArrayView("\\\",").contains(scan.text.at(end)))
        ++end;
    scan.item += scan.utf8(scan.text.sliced(scan.pos, end - scan.pos));
    scan.pos = end;
}

} // namespace

QByteArray IniValueCodec::encodedKey(const QString& key) {
    QByteArray result;
    for (const QChar qch : key) {
        const char16_t ch = qch.unicode();
        if (ch == u'/')
            result += '\\';
        else if (isPlainKeyCharacter(ch))
            result += char(ch);
        else if (ch <= 0xFF)
            result += '%' + upperHex(ch, 2);
        else
            result += "%U" + upperHex(ch, 4);
    }
    return result;
}

QString IniValueCodec::decodedKey(QByteArrayView text) {
    const QString decoded = QString::fromUtf8(text);
    QString result;
    qsizetype at = 0;
    while (at < decoded.size()) {
        const QChar ch = decoded.at(at);
        const auto escape = ch == u'%' ? percentEscapeAt(decoded, at) : std::nullopt;
        if (escape) {
            result += escape->first;
            at += escape->second;
        } else {
            result += ch == u'\\' ? QChar(u'/') : ch;
            ++at;
        }
    }
    return result;
}

QByteArray IniValueCodec::encodedValue(const QVariant& value) {
    const int type = value.typeId();
    // As in Qt, a QVariantList of one goes whole as @Variant(...): as a list it would read back
    // as a lone string.
    if (type == QMetaType::QStringList ||
        (type == QMetaType::QVariantList && value.toList().size() != 1))
        return escapedList(value.toList());
    return escapedString(variantText(value));
}

QVariant IniValueCodec::decodedValue(QByteArrayView text) {
    ValueScan scan(text);
    skipBlanks(scan);
    bool endedInEscape = false;
    while (scan.pos < text.size() && !endedInEscape) {
        switch (text.at(scan.pos)) {
        case '\\':
            endedInEscape = !readEscape(scan);
            break;
        case '"':
            readQuote(scan);
            break;
        case ',':
            if (!scan.inQuotes) {
                endItem(scan);
                break;
            }
            [[fallthrough]];
        default:
            readPlainRun(scan);
        }
    }
    // Qt keeps the trailing blanks of a value that ends inside an escape.
    if (!endedInEscape && !scan.itemIsQuoted)
        dropTrailingBlanks(scan);
    if (!scan.isList)
        return textVariant(scan.item);
    scan.items.append(scan.item);
    return listVariant(scan.items);
}
