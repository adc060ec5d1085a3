#pragma once

#include "CharacterCoder.h"
#include "TrieNode.h"

#include "Models/Emoji.h"

#include <QHash>
#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Prefix index over words: every emoji inserted under a word is found by any prefix of it.
// Matching is by whole user-perceived characters, case-insensitive, under canonical equivalence.
// A lookup yields the emoji whose name holds the prefix as a whole word first, then shorter
// names before longer ones, then the order in which the emoji were first inserted.
// Built once, then only read: reading while inserting is not safe.
class Trie {
public:
    // The trie numbers characters with `alphabet`; a caller that shares it can encode its words
    // once and use the overloads taking codes.
    explicit Trie(std::shared_ptr<CharacterCoder> alphabet = std::make_shared<CharacterCoder>());
    Trie(Trie&&) noexcept = default;
    Trie& operator=(Trie&&) noexcept = default;

    // Empty words are ignored.
    void insert(const QString& word, const Emoji& emoji);
    // Every emoji under a word beginning with `prefix`, each code point once, in lookup order.
    QList<Emoji> search(const QString& prefix) const;

    // The same for words and prefixes folded and encoded with the trie's alphabet. Code points
    // are numbered 0, 1, ... as they are first inserted: insert returns the emoji's number (-1
    // for an empty word), and the lookup hands each emoji with its number to `visit` instead of
    // copying it into a list.
    using Visitor = std::function<void(const Emoji& emoji, int codepointNumber)>;
    int insert(CharacterSpan word, const Emoji& emoji);
    void search(CharacterSpan prefix, const Visitor& visit) const;

private:
    // Where a record's folded, encoded name lies in nameCharacters.
    struct NameSpan {
        size_t start;
        size_t length;
    };

    const TrieNode* findNode(CharacterSpan prefix) const;
    void collectEmojis(const TrieNode& node, CharacterSpan prefix, const Visitor& visit) const;
    CharacterSpan nameOf(int record) const;
    TrieNode& childOrNew(TrieNode& node, char32_t character);
    int codepointNumber(const QString& codepoint);
    int recordNumber(int codepoint, const Emoji& emoji);
    static bool sameDetails(const Emoji& a, const Emoji& b);

    std::shared_ptr<CharacterCoder> alphabet;
    std::deque<TrieNode> nodes; // nodes[0] is the root; a deque keeps the addresses stable
    QHash<QString, int> codepointNumbers;
    std::vector<Emoji> records;
    std::vector<NameSpan> recordNames; // by record
    CharacterCodes nameCharacters;
    std::vector<int> latestRecords; // by code-point number: the record stored last for it
};
