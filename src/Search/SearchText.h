#pragma once

#include <QString>
#include <QStringView>

#include <functional>

// The text rules shared by the trie and the ranking: words and queries are compared as
// lower-cased, canonically composed sequences of user-perceived characters.
class SearchText {
public:
    // Locale-independent full lower-casing, then NFC, so canonically equivalent spellings and
    // case variants of a word become the same text.
    static QString fold(const QString& text);
    // A query as typed: Unicode white space and line breaks trimmed from both ends, then folded.
    static QString normalizedQuery(const QString& query);
    // Calls `visit` with each extended grapheme cluster of `text`, in order.
    static void forEachCharacter(QStringView text, const std::function<void(QStringView)>& visit);

private:
    static bool isOneUnitPerCharacter(QStringView text);
};
