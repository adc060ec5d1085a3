#pragma once

#include <vector>

// One node of the prefix tree. Nodes belong to their Trie, which numbers the code points and
// stores the emoji records that the nodes refer to.
class TrieNode {
public:
    struct Child {
        char32_t character;
        TrieNode* node;
    };
    struct Member {
        int codepoint; // the trie's number for the emoji's code point
        int record;    // where the trie stores the emoji
    };

    TrieNode* child(char32_t character) const;
    void addChild(char32_t character, TrieNode* node);

    bool isEndOfWord() const { return endOfWord; }
    bool holds(int codepoint) const;
    // Marks the end of a word and adds its emoji; the caller checks holds() first, so that the
    // member stored first stays.
    void endWord(Member member);
    const std::vector<Member>& emojis() const { return members; }

    // The emoji of every word that passes through or ends at this node, so that a lookup reads
    // one list instead of walking the subtree. A code point may repeat here.
    void addPassingEmoji(Member member);
    const std::vector<Member>& passingEmojis() const { return passing; }

private:
    // Most nodes have one or two children: a short vector beats a hash table here.
    std::vector<Child> childNodes;
    bool endOfWord = false;
    std::vector<Member> members;
    std::vector<Member> passing;
};
