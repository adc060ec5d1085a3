#include "SearchIndex.h"

#include "SearchText.h"

#include <algorithm>

namespace {

const LocaleCatalog::Entry& translationOf(const LocaleCatalog* translation,
                                          const QString& codepoint) {
    static const LocaleCatalog::Entry none;
    if (!translation)
        return none;
    const auto found = translation->emojis.constFind(codepoint);
    return found == translation->emojis.constEnd() ? none : *found;
}

} // namespace

SearchIndex::SearchIndex(QList<Emoji> emojis, const LocaleCatalog* translation)
    : catalogue(std::move(emojis))
    , alphabet(std::make_shared<CharacterCoder>())
    , trie(alphabet) {
    std::vector<size_t> wordEnds;
    firstWords.reserve(catalogue.size() + 1);
    firstKeywords.reserve(catalogue.size());
    firstTranslatedKeywords.reserve(catalogue.size());
    positions.reserve(catalogue.size());
    for (qsizetype position = 0; position < catalogue.size(); ++position) {
        const Emoji& emoji = catalogue.at(position);
        const LocaleCatalog::Entry& own = translationOf(translation, emoji.codepoint);
        firstWords.push_back(wordEnds.size());
        addWord(emoji.name, position, wordEnds);
        if (!own.name.isEmpty())
            addWord(own.name, position, wordEnds);
        firstKeywords.push_back(wordEnds.size());
        for (const QString& keyword : emoji.keywords)
            addWord(keyword, position, wordEnds);
        firstTranslatedKeywords.push_back(wordEnds.size());
        for (const QString& keyword : own.keywords)
            addWord(keyword, position, wordEnds);
        manifestWords += 1 + emoji.keywords.size();
        wordOwners.resize(wordEnds.size(), position);
    }
    firstWords.push_back(wordEnds.size());
    describeWords(wordEnds);
    trie.finish();
}

bool SearchIndex::isTranslated(size_t word) const {
    const qsizetype owner = wordOwners[word];
    return isName(word) ? word != firstWords[owner] : word >= firstTranslatedKeywords[owner];
}

const SearchWord& SearchIndex::nameInLanguageOf(size_t word) const {
    return words[firstWords[wordOwners[word]] + (isTranslated(word) ? 1 : 0)];
}

std::pair<size_t, size_t> SearchIndex::keywordPlace(size_t word) const {
    const qsizetype owner = wordOwners[word];
    if (isTranslated(word))
        return {word - firstTranslatedKeywords[owner],
                firstWords[owner + 1] - firstTranslatedKeywords[owner]};
    return {word - firstKeywords[owner], firstTranslatedKeywords[owner] - firstKeywords[owner]};
}

CharacterCodes SearchIndex::encodeQuery(const QString& normalizedQuery) const {
    return alphabet->lookup(normalizedQuery);
}

QList<qsizetype> SearchIndex::prefixMatches(CharacterSpan prefix) const {
    QList<qsizetype> matches;
    trie.search(prefix, [&](const Emoji&, int codepointNumber) {
        matches.append(positions[codepointNumber]);
    });
    return matches;
}

std::vector<size_t> SearchIndex::wordsNear(const SearchWord& query, int threshold) const {
    std::vector<size_t> near;
    const size_t length = query.characters.size();
    const auto reach = static_cast<size_t>(threshold);
    const size_t shortest = length > reach ? length - reach : 0;
    for (size_t each = shortest; each <= length + reach && each < byLength.size(); ++each) {
        const LengthGroup& group = byLength[each];
        for (size_t i = 0; i < group.words.size(); ++i) {
            if (!SearchWord::summariesFartherThan(query.characterBits, group.characterBits[i],
                                                  threshold))
                near.push_back(group.words[i]);
        }
    }
    std::sort(near.begin(), near.end());
    return near;
}

void SearchIndex::addWord(const QString& word, qsizetype position, std::vector<size_t>& wordEnds) {
    const size_t start = characters.size();
    alphabet->encode(SearchText::fold(word), characters);
    const int number =
        trie.insert(CharacterSpan(characters).subspan(start), catalogue.at(position));
    if (number >= 0 && static_cast<size_t>(number) == positions.size())
        positions.push_back(position);
    wordEnds.push_back(characters.size());
}

// Runs once the character buffer has stopped growing, so that the words can point into it.
void SearchIndex::describeWords(const std::vector<size_t>& wordEnds) {
    words.reserve(wordEnds.size());
    size_t start = 0;
    for (const size_t end : wordEnds) {
        const SearchWord word =
            SearchWord::of(CharacterSpan(characters).subspan(start, end - start));
        const size_t length = word.characters.size();
        if (byLength.size() <= length)
            byLength.resize(length + 1);
        byLength[length].characterBits.push_back(word.characterBits);
        byLength[length].words.push_back(words.size());
        words.push_back(word);
        start = end;
    }
}
