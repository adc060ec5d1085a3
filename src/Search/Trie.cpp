#include "Trie.h"

#include "SearchText.h"
#include "SearchWord.h"

#include <algorithm>

Trie::Trie(std::shared_ptr<CharacterCoder> alphabet)
    : alphabet(std::move(alphabet)) {
    nodes.emplace_back();
}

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
    if (word.empty())
        return -1;
    std::vector<TrieNode*> path;
    path.reserve(word.size());
    TrieNode* node = &nodes.front();
    for (const char32_t character : word) {
        node = &childOrNew(*node, character);
        path.push_back(node);
    }
    const int codepoint = codepointNumber(emoji.codepoint);
    if (node->holds(codepoint))
        return codepoint;
    const TrieNode::Member member{codepoint, recordNumber(codepoint, emoji)};
    node->endWord(member);
    for (TrieNode* passed : path)
        passed->addPassingEmoji(member);
    return codepoint;
}

void Trie::search(CharacterSpan prefix, const Visitor& visit) const {
    if (const TrieNode* node = findNode(prefix))
        collectEmojis(*node, prefix, visit);
}

// The empty prefix has no node: the root stands for the empty word, which is never indexed.
const TrieNode* Trie::findNode(CharacterSpan prefix) const {
    if (prefix.empty())
        return nullptr;
    const TrieNode* node = &nodes.front();
    for (auto character = prefix.begin(); node && character != prefix.end(); ++character)
        node = node->child(*character);
    return node;
}

// One sort key per emoji: whole word first, then the name's length, then the code point's
// number, which follows the first insertions.
void Trie::collectEmojis(const TrieNode& node, CharacterSpan prefix, const Visitor& visit) const {
    struct Reached {
        quint64 key;
        TrieNode::Member member;
    };
    std::vector<bool> seen(codepointNumbers.size());
    std::vector<Reached> reached;
    for (const TrieNode::Member& member : node.passingEmojis()) {
        if (seen[member.codepoint])
            continue;
        seen[member.codepoint] = true;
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

TrieNode& Trie::childOrNew(TrieNode& node, char32_t character) {
    if (TrieNode* existing = node.child(character))
        return *existing;
    TrieNode& created = nodes.emplace_back();
    node.addChild(character, &created);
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
