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
    // Every emoji under a word beginning with `prefix`, each code point once, in no set order.
    QList<Emoji> search(const QString& prefix) const;

    // The same for words and prefixes folded and encoded with the trie's alphabet; the lookup
    // hands each emoji to `visit` instead of copying it into a list.
    void insert(CharacterSpan word, const Emoji& emoji);
    void search(CharacterSpan prefix, const std::function<void(const Emoji&)>& visit) const;

private:
    using Visitor = std::function<void(const Emoji&)>;

    const TrieNode* findNode(CharacterSpan prefix) const;
    void collectEmojis(const TrieNode& node, const Visitor& visit) const;
    TrieNode& childOrNew(TrieNode& node, char32_t character);
    int codepointNumber(const QString& codepoint);
    int recordNumber(int codepoint, const Emoji& emoji);
    static bool sameDetails(const Emoji& a, const Emoji& b);

    std::shared_ptr<CharacterCoder> alphabet;
    std::deque<TrieNode> nodes; // nodes[0] is the root; a deque keeps the addresses stable
    QHash<QString, int> codepointNumbers;
    std::vector<Emoji> records;
    std::vector<int> latestRecords; // by code-point number: the record stored last for it
};
