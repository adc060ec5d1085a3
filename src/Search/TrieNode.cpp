#include "TrieNode.h"

#include <algorithm>

TrieNode* TrieNode::child(char32_t character) const {
    const auto found =
        std::find_if(childNodes.begin(), childNodes.end(),
                     [character](const Child& c) { return c.character == character; });
    return found == childNodes.end() ? nullptr : found->node;
}

void TrieNode::addChild(char32_t character, TrieNode* node) {
    childNodes.push_back({character, node});
}

bool TrieNode::holds(int codepoint) const {
    return std::any_of(members.begin(), members.end(),
                       [codepoint](const Member& m) { return m.codepoint == codepoint; });
}

void TrieNode::endWord(Member member) {
    endOfWord = true;
    members.push_back(member);
}

void TrieNode::addPassingEmoji(Member member) {
    // An emoji's words arrive one after another, so checking the last entry keeps most repeats out.
    if (passing.empty() || passing.back().codepoint != member.codepoint)
        passing.push_back(member);
}
