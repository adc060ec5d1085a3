#include "IniDocument.h"

#include "IniValueCodec.h"

#include <QByteArrayView>
#include <QMap>

#include <algorithm>
#include <numeric>

namespace {

const QByteArrayView kUtf8ByteOrderMark("\xEF\xBB\xBF");

bool isLineBreak(char ch) {
    return ch == '\n' || ch == '\r';
}
bool isBlank(char ch) {
    return ch == ' ' || ch == '\t';
}
bool isSpace(char ch) {
    return isBlank(ch) || isLineBreak(ch);
}

// One line as Qt's INI reader takes it: its content [start, end) and the first '=' outside
// quotes. A line goes on past a line break inside quotes or after a backslash, and ends before
// a ';' outside quotes.
struct LogicalLine {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype equals = -1;
    bool inQuotes = false;      // at its end, for a line that runs to the end of the text
    bool escapePending = false; // it ends on a backslash with nothing after it to escape
};

// The next line from `pos` on, over the blanks, empty lines and lines starting with ';'
// before it; none at the end of the text.
std::optional<LogicalLine> nextLogicalLine(QByteArrayView text, qsizetype& pos) {
    LogicalLine line{pos};
    while (line.start < text.size() && isSpace(text.at(line.start)))
        ++line.start;
    qsizetype at = line.start;
    while (at < text.size()) {
        const char ch = text.at(at++);
        const bool first = at == line.start + 1;
        line.escapePending = false;
        if (ch == '=' && !line.inQuotes && line.equals < 0) {
            line.equals = at - 1;
        } else if (isLineBreak(ch) && !first && !line.inQuotes) {
            --at;
            break;
        } else if (isLineBreak(ch) && first) {
            ++line.start;
        } else if (ch == '\\') {
            line.escapePending = at == text.size();
            // The escaped character, a whole \r\n or \n\r if it is a line break.
            const char escaped = line.escapePending ? '\0' : text.at(at++);
            if (at < text.size() && isLineBreak(escaped) && isLineBreak(text.at(at)) &&
                text.at(at) != escaped)
                ++at;
        } else if (ch == '"') {
            line.inQuotes = !line.inQuotes;
        } else if (ch == ';' && first) {
            while (at < text.size() && !isLineBreak(text.at(at)))
                ++at;
            while (at < text.size() && isSpace(text.at(at)))
                ++at;
            line.start = at;
        } else if (ch == ';' && !line.inQuotes) {
            --at;
            break;
        }
    }
    pos = at;
    line.end = at;
    if (line.end <= line.start)
        return std::nullopt;
    return line;
}

// The length of the line break that ends just before `pos`, 0 if there is none.
qsizetype lineBreakBefore(QByteArrayView text, qsizetype pos) {
    if (pos >= 2 && text.sliced(pos - 2, 2) == QByteArrayView("\r\n"))
        return 2;
    return pos >= 1 && isLineBreak(text.at(pos - 1)) ? 1 : 0;
}

bool endsWithBlankLine(QByteArrayView text) {
    const qsizetype last = lineBreakBefore(text, text.size());
    return last > 0 && (last == text.size() || lineBreakBefore(text, text.size() - last) > 0);
}

QByteArray lineBreakOf(const QByteArray& text) {
    const qsizetype newline = text.indexOf('\n');
    return newline > 0 && text.at(newline - 1) == '\r' ? "\r\n" : "\n";
}

// `text` made ready for lines appended to it: they must start a line of their own as Qt reads
// it, not run on in a last line left open. Its quote is closed and its line ended, which
// leaves what it reads as unchanged.
QByteArray endedForAppending(QByteArray text, const QByteArray& lineBreak) {
    while (!text.isEmpty()) {
        qsizetype pos = 0;
        std::optional<LogicalLine> last;
        while (const std::optional<LogicalLine> line = nextLogicalLine(text, pos))
            last = line;
        const bool lastRunsToTheEnd = last && last->end == text.size();
        if (lineBreakBefore(text, text.size()) > 0 && !lastRunsToTheEnd)
            return text;
        // A pending backslash would escape the closing quote: it takes a line break first.
        text += lastRunsToTheEnd && last->inQuotes && !last->escapePending ? "\"" : lineBreak;
    }
    return text;
}

// From the start of the physical line holding `pos`.
qsizetype physicalLineStart(QByteArrayView text, qsizetype pos) {
    while (pos > 0 && isBlank(text.at(pos - 1)))
        --pos;
    return pos;
}

// Past the line break of the physical line holding `pos`, over any ';' comment before it.
qsizetype physicalLineEnd(QByteArrayView text, qsizetype pos) {
    while (pos < text.size() && !isLineBreak(text.at(pos)))
        ++pos;
    if (pos >= text.size())
        return pos;
    return text.sliced(pos).startsWith("\r\n") ? pos + 2 : pos + 1;
}

// What a header's keys start with: [General] holds the top-level keys, [%General] a section
// really named "General".
QString keyPrefixOfHeader(QByteArrayView header) {
    const qsizetype close = header.indexOf(']');
    const QByteArrayView name = header.first(close < 0 ? header.size() : close).sliced(1).trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return QString();
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(name.sliced(1)) + u'/';
    return IniValueCodec::decodedKey(name) + u'/';
}

QString keyPrefixOf(const QString& key) {
    const qsizetype slash = key.indexOf(u'/');
    return slash < 0 ? QString() : key.first(slash + 1);
}

QByteArray headerFor(const QString& keyPrefix) {
    const QByteArray name =
        IniValueCodec::encodedKey(keyPrefix.isEmpty() ? QString() : keyPrefix.chopped(1));
    if (name.isEmpty())
        return "[General]";
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return "[%General]";
    return '[' + name + ']';
}

} // namespace

IniDocument::IniDocument(QByteArray fileText)
    : text(std::move(fileText))
    , lineBreak(lineBreakOf(text))
    , sections{Section{QString(), std::nullopt}} {
    qsizetype pos = text.startsWith(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
    while (const std::optional<LogicalLine> line = nextLogicalLine(text, pos))
        addLine(line->start, line->end, line->equals);
}

void IniDocument::addLine(qsizetype start, qsizetype end, qsizetype equals) {
    const QByteArrayView line = QByteArrayView(text).sliced(start, end - start);
    if (line.startsWith('[')) {
        sections.append(Section{keyPrefixOfHeader(line), physicalLineEnd(text, end)});
        return;
    }
    // A line without '=' means nothing to Qt either; it stays as it is.
    if (equals < 0)
        return;
    const QByteArrayView key = QByteArrayView(text).sliced(start, equals - start).trimmed();
    entries.append(Entry{sections.last().keyPrefix + IniValueCodec::decodedKey(key),
                         sections.size() - 1,
                         {physicalLineStart(text, start), physicalLineEnd(text, end)},
                         {equals + 1, end}});
}

// Qt reads the sections in the order of their names, each from the top: where a key appears
// more than once, the last line so read is its value.
QHash<QString, qsizetype> IniDocument::lastEntryOfEachKey() const {
    QList<qsizetype> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
        return sections[entries[a].section].keyPrefix < sections[entries[b].section].keyPrefix;
    });
    QHash<QString, qsizetype> last;
    for (const qsizetype index : order)
        last.insert(entries[index].key, index);
    return last;
}

QSettings::SettingsMap IniDocument::values() const {
    QSettings::SettingsMap result;
    const QHash<QString, qsizetype> last = lastEntryOfEachKey();
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
        const Span value = entries[it.value()].value;
        result.insert(it.key(), IniValueCodec::decodedValue(QByteArrayView(text).sliced(
                                    value.begin, value.end - value.begin)));
    }
    return result;
}

// The user's spelling of a value stays while it still reads as the value to store: as the very
// value (which it is when it came from this line), or as what Qt's spelling of it reads as (an
// int read back as a string). Not every value reads back as it went in: a list item holding a
// NUL comes back as a QVariantList item.
bool IniDocument::readsAs(const Entry& entry, const QVariant& value) const {
    const QVariant written = IniValueCodec::decodedValue(
        QByteArrayView(text).sliced(entry.value.begin, entry.value.end - entry.value.begin));
    return written == value ||
           written == IniValueCodec::decodedValue(IniValueCodec::encodedValue(value));
}

// The value without the blanks around it, which stay as the user spaced them.
IniDocument::Span IniDocument::valueSpanToReplace(const Entry& entry) const {
    Span span = entry.value;
    while (span.begin < span.end && isBlank(text.at(span.begin)))
        ++span.begin;
    while (span.end > span.begin && isBlank(text.at(span.end - 1)))
        --span.end;
    return span;
}

QList<IniDocument::Edit>
IniDocument::editsOfExistingLines(const QSettings::SettingsMap& values,
                                  const QHash<QString, qsizetype>& last) const {
    QList<Edit> edits;
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const Entry& entry = entries[index];
        const auto value = values.constFind(entry.key);
        if (value == values.cend())
            edits.append(Edit{entry.line, QByteArray()});
        else if (last.value(entry.key) == index && !readsAs(entry, *value))
            edits.append(Edit{valueSpanToReplace(entry), IniValueCodec::encodedValue(*value)});
    }
    return edits;
}

// After the last kept key of the last section with this prefix, or after its header.
std::optional<qsizetype> IniDocument::insertionPoint(const QString& keyPrefix,
                                                     const QSettings::SettingsMap& values) const {
    for (qsizetype section = sections.size() - 1; section >= 0; --section) {
        if (sections[section].keyPrefix != keyPrefix)
            continue;
        const auto kept = std::find_if(entries.crbegin(), entries.crend(), [&](const Entry& entry) {
            return entry.section == section && values.contains(entry.key);
        });
        if (kept != entries.crend())
            return kept->line.end;
        if (sections[section].headerEnd)
            return sections[section].headerEnd;
    }
    return std::nullopt;
}

QByteArray IniDocument::keyLines(const QString& keyPrefix, const QStringList& keys,
                                 const QSettings::SettingsMap& values) const {
    QByteArray lines;
    for (const QString& key : keys)
        lines += IniValueCodec::encodedKey(key.sliced(keyPrefix.size())) + '=' +
                 IniValueCodec::encodedValue(values.value(key)) + lineBreak;
    return lines;
}

QByteArray IniDocument::applied(QList<Edit> edits) const {
    // Spans never overlap; a key inserted where a removed line starts goes before it.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
        return std::pair(a.span.begin, a.span.end) < std::pair(b.span.begin, b.span.end);
    });
    QByteArray result;
    qsizetype copied = 0;
    for (const Edit& edit : edits) {
        result += QByteArrayView(text).sliced(copied, edit.span.begin - copied);
        result += edit.replacement;
        copied = edit.span.end;
    }
    result += QByteArrayView(text).sliced(copied);
    return result;
}

// Set apart from what comes before by one blank line, as Qt writes sections.
void IniDocument::appendSection(QByteArray& merged, const QString& keyPrefix,
                                const QByteArray& lines) const {
    merged = endedForAppending(merged, lineBreak);
    if (!merged.isEmpty() && !endsWithBlankLine(merged))
        merged += lineBreak;
    merged += headerFor(keyPrefix) + lineBreak + lines;
}

QByteArray IniDocument::mergedWith(const QSettings::SettingsMap& values) const {
    const QHash<QString, qsizetype> existing = lastEntryOfEachKey();
    QMap<QString, QStringList> newKeysBySection;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!existing.contains(it.key()))
            newKeysBySection[keyPrefixOf(it.key())].append(it.key());
    }

    QList<Edit> edits = editsOfExistingLines(values, existing);
    QByteArray linesAtTheEnd; // for the section the text ends in
    QList<std::pair<QString, QByteArray>> newSections;
    for (auto it = newKeysBySection.cbegin(); it != newKeysBySection.cend(); ++it) {
        const QByteArray lines = keyLines(it.key(), it.value(), values);
        const std::optional<qsizetype> at = insertionPoint(it.key(), values);
        if (!at)
            newSections.append({it.key(), lines});
        else if (*at == text.size())
            linesAtTheEnd = lines;
        else
            edits.append(Edit{{*at, *at}, lines});
    }

    QByteArray merged = applied(edits);
    if (!linesAtTheEnd.isEmpty())
        merged = endedForAppending(merged, lineBreak) + linesAtTheEnd;
    for (const auto& [keyPrefix, lines] : newSections)
        appendSection(merged, keyPrefix, lines);
    return merged;
}
