#pragma once

#include <cstdint>

// One node of the prefix tree, as the finished trie keeps it: ranges into the trie's arrays
// instead of containers of its own, so that a node costs a few words. The nodes are numbered in
// depth-first order, which makes the word ends of a node's whole subtree one range: a lookup
// reads that range instead of walking the subtree.
class TrieNode {
public:
    struct Child {
        char32_t character;
        uint32_t node;
    };
    struct Member {
        int codepoint; // the trie's number for the emoji's code point
        int record;    // where the trie stores the emoji; a later insertion never has a smaller one
    };

    TrieNode(uint32_t firstChild, uint32_t childCount, uint32_t firstMember, uint32_t ownMembers)
        : firstChild(firstChild)
        , childCount(childCount)
        , firstMember(firstMember)
        , ownMembers(ownMembers)
        , subtreeEnd(firstMember + ownMembers) {}

    bool isEndOfWord() const { return ownMembers > 0; }
    // Children, sorted by character, in the trie's child array.
    uint32_t childrenBegin() const { return firstChild; }
    uint32_t childrenEnd() const { return firstChild + childCount; }
    // The emoji of the words ending here, then those of every word below, in the trie's member
    // array.
    uint32_t membersBegin() const { return firstMember; }
    uint32_t subtreeMembersEnd() const { return subtreeEnd; }
    void setSubtreeMembersEnd(uint32_t end) { subtreeEnd = end; }

private:
    uint32_t firstChild;
    uint32_t childCount;
    uint32_t firstMember;
    uint32_t ownMembers;
    uint32_t subtreeEnd;
};
