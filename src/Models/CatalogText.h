#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

// Which texts of a catalogue the picker accepts. The catalogue comes from outside (a data service
// on a port any local user may take, and a cache that outlives it), and an emoji's text is typed
// into the user's application: a line break there would run a command in a terminal, and a bidi
// or format character in a name would disguise what a cell says.
class CatalogText {
public:
    // Where a decoder tells what it left out of a document, one description per entry.
    using DropReport = std::function<void(const QString& description)>;

    // The text a code-point key names ("1f468-200d-1f469": hexadecimal scalar values joined by
    // "-", either case); none when the key is not one.
    static std::optional<QString> textOfKey(QStringView key);
    // True when `text` is the emoji sequence `key` names, U+FE0F aside (fully-qualified forms add
    // it), and holds only characters emoji sequences use.
    static bool isEmojiSequenceOf(QStringView text, QStringView key);
    // True when a name, keyword or heading holds no control, line-break, bidi or other format
    // character, apart from the zero-width joiners and space that some scripts need.
    static bool isDisplayable(QStringView text);
    static bool isDisplayable(const QStringList& texts);
    // True when a category's icon is safe to show. The tab bar reads an icon's hexadecimal pieces
    // as code points and skips the others: an icon is either a whole key of an emoji sequence or
    // displayable text with no piece that could read as a code point.
    static bool isDisplayableIcon(QStringView icon);
    // What the checks refuse, in the words of a drop report.
    static QString refusedCharacters();
};
