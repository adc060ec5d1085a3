#include "Trie.h"

#include "SearchText.h"
#include "SearchWord.h"

#include <algorithm>
#include <optional>

Trie::Trie(std::shared_ptr<CharacterCoder> alphabet)
    : alphabet(std::move(alphabet)) {}

void Trie::insert(const QString& word, const Emoji& emoji) {
    CharacterCodes codes;
    alphabet->encode(SearchText::fold(word), codes);
    insert(codes, emoji);
}

QList<Emoji> Trie::search(const QString& prefix) const {
    QList<Emoji> emojis;
    search(alphabet->lookup(SearchText::fold(prefix)),
           [&emojis](const Emoji& emoji, int) { emojis.append(emoji); });
    return emojis;
}

int Trie::insert(CharacterSpan word, const Emoji& emoji) {
    Q_ASSERT(growing);
    if (word.empty())
        return -1;
    uint32_t node = 0;
    for (const char32_t character : word)
        node = childOrNew(node, character);
    const int codepoint = codepointNumber(emoji.codepoint);
    growing->ends.push_back({node, {codepoint, recordNumber(codepoint, emoji)}});
    return codepoint;
}

void Trie::search(CharacterSpan prefix, const Visitor& visit) const {
    finish();
    if (const TrieNode* node = findNode(prefix))
        collectEmojis(*node, prefix, visit);
}

void Trie::finish() const {
    std::call_once(*finished, [this] { layOut(); });
}

// Depth-first, so that every subtree's word ends lie side by side, each node's own first in
// the order they were inserted; each node's children are sorted for the lookup's binary search.
void Trie::layOut() const {
    const auto count = uint32_t(growing->children.size());
    std::ranges::stable_sort(growing->ends, {}, &std::pair<uint32_t, TrieNode::Member>::first);
    std::vector<uint32_t> endStarts(count + 1, 0);
    for (const auto& end : growing->ends)
        ++endStarts[end.first + 1];
    for (uint32_t node = 0; node < count; ++node)
        endStarts[node + 1] += endStarts[node];

    struct Step {
        uint32_t grown;
        std::optional<size_t> childSlot; // the parent's entry that waits for this node's number
        bool leaving = false;
        uint32_t laidOut = 0;
    };
    nodes.reserve(count);
    children.reserve(count - 1);
    members.reserve(growing->ends.size());
    // By code-point number: one more than the last node that took it in.
    std::vector<uint32_t> lastNodeHolding(codepointNumbers.size(), 0);
    std::vector<Step> stack{{0, std::nullopt}};
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        if (step.leaving) {
            nodes[step.laidOut].setSubtreeMembersEnd(uint32_t(members.size()));
            continue;
        }
        const auto number = uint32_t(nodes.size());
        if (step.childSlot)
            children[*step.childSlot].node = number;
        std::vector<TrieNode::Child>& grownChildren = growing->children[step.grown];
        std::ranges::sort(grownChildren, {}, &TrieNode::Child::character);
        const auto childCount = uint32_t(grownChildren.size());
        const uint32_t firstEnd = endStarts[step.grown];
        const uint32_t endCount = endStarts[step.grown + 1] - firstEnd;
        const auto ownFirst = uint32_t(members.size());
        for (uint32_t i = firstEnd; i < firstEnd + endCount; ++i) {
            // A word inserted again for an emoji it holds keeps the member stored first.
            const TrieNode::Member& member = growing->ends[i].second;
            if (std::exchange(lastNodeHolding[member.codepoint], number + 1) != number + 1)
                members.push_back(member);
        }
        nodes.emplace_back(uint32_t(children.size()), childCount, ownFirst,
                           uint32_t(members.size()) - ownFirst);
        const size_t firstSlot = children.size();
        children.insert(children.end(), grownChildren.begin(), grownChildren.end());
        stack.push_back({step.grown, std::nullopt, true, number});
        for (uint32_t i = childCount; i-- > 0;)
            stack.push_back({grownChildren[i].node, firstSlot + i});
    }
    growing.reset();
}

// The empty prefix has no node: the root stands for the empty word, which is never indexed.
const TrieNode* Trie::findNode(CharacterSpan prefix) const {
    if (prefix.empty() || nodes.empty())
        return nullptr;
    const TrieNode* node = &nodes.front();
    for (const char32_t character : prefix) {
        const auto first = children.begin() + node->childrenBegin();
        const auto last = children.begin() + node->childrenEnd();
        const auto found =
            std::ranges::lower_bound(first, last, character, {}, &TrieNode::Child::character);
        if (found == last || found->character != character)
            return nullptr;
        node = &nodes[found->node];
    }
    return node;
}

// One sort key per emoji: whole word first, then the name's length, then the code point's
// number, which follows the first insertions. Of an emoji's members under the node, the first
// inserted (the smallest record) stands for it.
void Trie::collectEmojis(const TrieNode& node, CharacterSpan prefix, const Visitor& visit) const {
    struct Reached {
        quint64 key;
        TrieNode::Member member;
    };
    std::vector<int> reachedAt(codepointNumbers.size(), -1);
    std::vector<TrieNode::Member> firsts;
    for (uint32_t i = node.membersBegin(); i < node.subtreeMembersEnd(); ++i) {
        const TrieNode::Member& member = members[i];
        int& at = reachedAt[member.codepoint];
        if (at < 0) {
            at = int(firsts.size());
            firsts.push_back(member);
        } else if (member.record < firsts[at].record) {
            firsts[at] = member;
        }
    }
    std::vector<Reached> reached;
    reached.reserve(firsts.size());
    for (const TrieNode::Member& member : firsts) {
        const CharacterSpan name = nameOf(member.record);
        const quint64 partWord = SearchWord::holdsAsWholeWord(name, prefix) ? 0 : 1;
        reached.push_back(
            {partWord << 63 | quint64{name.size()} << 32 | quint64(member.codepoint), member});
    }
    std::sort(reached.begin(), reached.end(),
              [](const Reached& a, const Reached& b) { return a.key < b.key; });
    for (const Reached& each : reached)
        visit(records[each.member.record], each.member.codepoint);
}

CharacterSpan Trie::nameOf(int record) const {
    const NameSpan& span = recordNames[record];
    return CharacterSpan(nameCharacters).subspan(span.start, span.length);
}

uint32_t Trie::childOrNew(uint32_t node, char32_t character) {
    for (const TrieNode::Child& child : growing->children[node])
        if (child.character == character)
            return child.node;
    const auto created = uint32_t(growing->children.size());
    growing->children.emplace_back();
    growing->children[node].push_back({character, created});
    return created;
}

// An emoji is usually inserted under a dozen words: its words share one record unless a later
// insert brings different details for the same code point.
int Trie::recordNumber(int codepoint, const Emoji& emoji) {
    if (codepoint < static_cast<int>(latestRecords.size())) {
        const int latest = latestRecords[codepoint];
        if (sameDetails(records[latest], emoji))
            return latest;
    } else {
        latestRecords.resize(codepoint + 1);
    }
    latestRecords[codepoint] = static_cast<int>(records.size());
    records.push_back(emoji);
    const size_t nameStart = nameCharacters.size();
    alphabet->encode(SearchText::fold(emoji.name), nameCharacters);
    recordNames.push_back({nameStart, nameCharacters.size() - nameStart});
    return latestRecords[codepoint];
}

bool Trie::sameDetails(const Emoji& a, const Emoji& b) {
    return a.codepoint == b.codepoint && a.character == b.character && a.name == b.name &&
           a.keywords == b.keywords && a.category == b.category && a.skinTones == b.skinTones &&
           a.ios == b.ios;
}

int Trie::codepointNumber(const QString& codepoint) {
    auto known = codepointNumbers.constFind(codepoint);
    if (known == codepointNumbers.cend())
        known = codepointNumbers.insert(codepoint, static_cast<int>(codepointNumbers.size()));
    return *known;
}
