#pragma once

#include "CharacterCoder.h"
#include "SearchWord.h"
#include "Trie.h"

#include "Models/Emoji.h"
#include "Models/LocaleCatalog.h"

#include <QList>
#include <QString>

#include <memory>
#include <span>
#include <utility>
#include <vector>

// The catalogue made ready for queries: every name and keyword folded and encoded once, the
// prefix trie over them, and the words grouped by length for the fuzzy scan. Immutable once
// built, so any number of threads may read it.
class SearchIndex {
public:
    // The emoji must have distinct code points, as the keys of a manifest do.
    // With a translation, each emoji is also found by its name and keywords in that language,
    // as names and keywords.
    explicit SearchIndex(QList<Emoji> emojis, const LocaleCatalog* translation = nullptr);
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    qsizetype emojiCount() const { return catalogue.size(); }
    const Emoji& emoji(qsizetype position) const { return catalogue.at(position); }

    // Words are numbered in catalogue order, each emoji's name before its keywords.
    qsizetype wordCount() const { return static_cast<qsizetype>(words.size()); }
    // The words of the manifest alone, without the translation's.
    qsizetype manifestWordCount() const { return manifestWords; }
    const SearchWord& word(size_t number) const { return words[number]; }
    qsizetype ownerOf(size_t word) const { return wordOwners[word]; }
    bool isName(size_t word) const { return word < firstKeywords[wordOwners[word]]; }

    // The numbers of the emoji's first name and first keyword.
    size_t firstNameNumber(qsizetype position) const { return firstWords[position]; }
    size_t firstKeywordNumber(qsizetype position) const { return firstKeywords[position]; }
    // The manifest's name, then the translated one.
    std::span<const SearchWord> names(qsizetype position) const {
        const size_t first = firstWords[position];
        return std::span(words).subspan(first, firstKeywords[position] - first);
    }
    std::span<const SearchWord> keywords(qsizetype position) const {
        const size_t first = firstKeywords[position];
        return std::span(words).subspan(first, firstWords[position + 1] - first);
    }

    // Whether the word came from the translation (its name or keywords) rather than the manifest.
    bool isTranslated(size_t word) const;
    // The emoji's name in the language of `word`: the translated name for a translated word.
    const SearchWord& nameInLanguageOf(size_t word) const;
    // Where a keyword stands among its emoji's keywords of the same language (0 for the first),
    // and how many those are.
    std::pair<size_t, size_t> keywordPlace(size_t word) const;

    // Encodes a normalized query with the catalogue's characters.
    CharacterCodes encodeQuery(const QString& normalizedQuery) const;
    // Catalogue positions of the emoji indexed under a word beginning with `prefix`, in the
    // trie's order.
    QList<qsizetype> prefixMatches(CharacterSpan prefix) const;
    // In ascending order, the words that may lie within `threshold` edits of `query`: those
    // whose length and character summary do not rule it out.
    std::vector<size_t> wordsNear(const SearchWord& query, int threshold) const;

private:
    // The summaries and numbers of the words of one length, side by side for a tight scan.
    struct LengthGroup {
        std::vector<quint64> characterBits;
        std::vector<size_t> words;
    };

    void addWord(const QString& word, qsizetype position, std::vector<size_t>& wordEnds);
    void describeWords(const std::vector<size_t>& wordEnds);

    QList<Emoji> catalogue;
    std::shared_ptr<CharacterCoder> alphabet;
    Trie trie;
    CharacterCodes characters;         // every word's codes, back to back
    std::vector<SearchWord> words;     // per emoji, its name and then its keywords
    std::vector<qsizetype> wordOwners; // per word, its emoji's position
    std::vector<size_t> firstWords;    // per emoji, its name's number; one more at the end
    std::vector<size_t> firstKeywords; // per emoji, its first keyword's number
    std::vector<size_t> firstTranslatedKeywords; // per emoji, its first translated keyword's
    qsizetype manifestWords = 0;
    std::vector<LengthGroup> byLength; // indexed by length in characters
    std::vector<qsizetype> positions;  // by the trie's code-point number
};
