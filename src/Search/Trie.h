#pragma once

#include "CharacterCoder.h"
#include "TrieNode.h"

#include "Models/Emoji.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Prefix index over words: every emoji inserted under a word is found by any prefix of it.
// Matching is by whole user-perceived characters, case-insensitive, under canonical equivalence.
// A lookup yields the emoji whose name holds the prefix as a whole word first, then shorter
// names before longer ones, then the order in which the emoji were first inserted.
// Built once, then only read: the first lookup lays the tree out in flat arrays, after which
// any number of threads may read it; inserting after a lookup, or reading while inserting, is
// not allowed.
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

    // Lays the tree out for lookups once every word is in, which the first lookup does otherwise.
    void finish() const;

private:
    // Where a record's folded, encoded name lies in nameCharacters.
    struct NameSpan {
        size_t start;
        size_t length;
    };
    // The tree while words are inserted: each node's children (most have one or two, which a
    // short list finds faster than a hash), and the word ends in insertion order, repeats
    // included until the tree is laid out.
    struct Growing {
        std::vector<std::vector<TrieNode::Child>> children{1}; // by node; [0] is the root's
        std::vector<std::pair<uint32_t, TrieNode::Member>> ends;
    };

    void layOut() const;
    const TrieNode* findNode(CharacterSpan prefix) const;
    void collectEmojis(const TrieNode& node, CharacterSpan prefix, const Visitor& visit) const;
    CharacterSpan nameOf(int record) const;
    uint32_t childOrNew(uint32_t node, char32_t character);
    int codepointNumber(const QString& codepoint);
    int recordNumber(int codepoint, const Emoji& emoji);
    static bool sameDetails(const Emoji& a, const Emoji& b);

    std::shared_ptr<CharacterCoder> alphabet;
    mutable std::unique_ptr<Growing> growing = std::make_unique<Growing>(); // gone once laid out
    // The finished tree: nodes in depth-first order (nodes[0] is the root), their children and
    // their members, made once by the first lookup.
    std::unique_ptr<std::once_flag> finished = std::make_unique<std::once_flag>();
    mutable std::vector<TrieNode> nodes;
    mutable std::vector<TrieNode::Child> children;
    mutable std::vector<TrieNode::Member> members;
    QHash<QString, int> codepointNumbers;
    std::vector<Emoji> records;
    std::vector<NameSpan> recordNames; // by record
    CharacterCodes nameCharacters;
    std::vector<int> latestRecords; // by code-point number: the record stored last for it
};
