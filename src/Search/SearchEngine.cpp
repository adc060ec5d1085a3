#include "SearchEngine.h"

#include "EditDistance.h"
#include "SearchText.h"

#include "Platform/Foundation/Log.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

// Most words differ from the query in their first character: testing it first saves a call to
// the library's comparison for each of them.
bool startsWith(CharacterSpan word, CharacterSpan prefix) {
    return word.size() >= prefix.size() && (prefix.empty() || word.front() == prefix.front()) &&
           std::equal(prefix.begin(), prefix.end(), word.begin());
}

bool equals(CharacterSpan a, CharacterSpan b) {
    return a.size() == b.size() && startsWith(a, b);
}

} // namespace

SearchEngine::SearchEngine(const Manifest& manifest, std::optional<LocaleCatalog> translation)
    : allEmojis(manifest.allEmojis())
    , translation(std::move(translation)) {}

void SearchEngine::buildIndex() {
    std::call_once(indexBuilt, [this] { build(); });
}

const SearchIndex& SearchEngine::index() {
    buildIndex();
    return *searchIndex;
}

void SearchEngine::build() {
    QElapsedTimer timer;
    timer.start();
    searchIndex.emplace(allEmojis, translation ? &*translation : nullptr);
    indexed.store(true, std::memory_order_release);
    const double elapsedMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    Log::line(QStringLiteral("[SearchManager] Index built: %1 emojis, %2 words indexed in %3ms")
                  .arg(allEmojis.size())
                  .arg(searchIndex->manifestWordCount())
                  .arg(QString::asprintf("%.2f", elapsedMs)));
}

QList<Emoji> SearchEngine::search(const QString& query) {
    const QString normalized = SearchText::normalizedQuery(query);
    if (normalized.isEmpty())
        return {};
    const SearchIndex& searchable = index();
    const CharacterCodes codes = searchable.encodeQuery(normalized);
    const SearchWord q = SearchWord::of(codes);

    std::vector<ScoredEmoji> results;
    std::vector<bool> seen(searchable.emojiCount());
    const QList<qsizetype> prefixMatches = searchable.prefixMatches(codes);
    for (const qsizetype position : prefixMatches) {
        seen[position] = true;
        results.push_back({position, classifyMatch(searchable, q, position)});
    }
    if (prefixMatches.size() < enoughPrefixMatches) {
        for (const ScoredEmoji& fuzzy : performFuzzySearchWithScores(searchable, q, fuzzyThreshold))
            if (!seen[fuzzy.position])
                results.push_back(fuzzy);
    }
    return topResults(searchable, results);
}

MatchType SearchEngine::classifyMatch(const SearchIndex& index, const SearchWord& query,
                                      qsizetype position) {
    const std::span<const SearchWord> names = index.names(position);
    for (const SearchWord& name : names)
        if (equals(name.characters, query.characters))
            return MatchType::exactName();
    for (const SearchWord& name : names)
        if (startsWith(name.characters, query.characters))
            return MatchType::prefixName();
    // The first keyword that equals or begins with the query decides.
    for (const SearchWord& keyword : index.keywords(position)) {
        if (equals(keyword.characters, query.characters))
            return MatchType::exactKeyword();
        if (startsWith(keyword.characters, query.characters))
            return MatchType::prefixKeyword();
    }
    int nameDistance = fuzzyThreshold + 1;
    for (const SearchWord& name : names)
        nameDistance = std::min(
            nameDistance, EditDistance::bounded(query.characters, name.characters, fuzzyThreshold));
    if (nameDistance <= fuzzyThreshold)
        return MatchType::fuzzyName(nameDistance);
    for (const SearchWord& keyword : index.keywords(position)) {
        const int distance =
            EditDistance::bounded(query.characters, keyword.characters, fuzzyThreshold);
        if (distance <= fuzzyThreshold)
            return MatchType::fuzzyKeyword(distance);
    }
    return MatchType::fuzzyKeyword(fuzzyThreshold + 1);
}

std::vector<SearchEngine::ScoredEmoji>
SearchEngine::performFuzzySearchWithScores(const SearchIndex& index, const SearchWord& query,
                                           int threshold) {
    std::vector<ScoredEmoji> results;
    // Words come in catalogue order, each emoji's names first: the closest close name decides
    // the match; otherwise the closest keyword does (the first one on a tie).
    for (const size_t word : index.wordsNear(query, threshold)) {
        const int distance =
            EditDistance::bounded(query.characters, index.word(word).characters, threshold);
        if (distance > threshold)
            continue;
        const qsizetype position = index.ownerOf(word);
        const MatchType match =
            index.isName(word) ? MatchType::fuzzyName(distance) : MatchType::fuzzyKeyword(distance);
        if (results.empty() || results.back().position != position) {
            results.push_back({position, match});
        } else if (results.back().matchType.kind() == match.kind() &&
                   distance < results.back().matchType.distance()) {
            results.back().matchType = match;
        }
    }
    return results;
}

QList<Emoji> SearchEngine::topResults(const SearchIndex& index, std::vector<ScoredEmoji>& results) {
    // Stable: equal priorities keep the order found in (trie order, then catalogue order).
    std::stable_sort(
        results.begin(), results.end(),
        [](const ScoredEmoji& a, const ScoredEmoji& b) { return a.matchType < b.matchType; });
    QList<Emoji> emojis;
    const auto count = std::min<qsizetype>(maxResults, static_cast<qsizetype>(results.size()));
    emojis.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        emojis.append(index.emoji(results[i].position));
    return emojis;
}
