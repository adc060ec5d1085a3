#include "SearchEngine.h"

#include "EditDistance.h"
#include "SearchText.h"

#include "Platform/Foundation/Log.h"

#include <QElapsedTimer>

#include <algorithm>
#include <tuple>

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

SearchEngine::SearchEngine(const Manifest& manifest, std::optional<LocaleCatalog> translation,
                           QStringList popularity)
    : allEmojis(manifest.allEmojis())
    , translation(std::move(translation))
    , popularity(std::move(popularity)) {}

void SearchEngine::setRecentCodepoints(const QStringList& codepoints) {
    auto ranks = std::make_shared<RecentRanks>();
    for (int rank = static_cast<int>(codepoints.size()) - 1; rank >= 0; --rank)
        ranks->insert(codepoints.at(rank), rank); // the newest of repeated entries stays
    const std::lock_guard lock(recentLock);
    recent = std::move(ranks);
}

std::shared_ptr<const SearchEngine::RecentRanks> SearchEngine::recentRanks() const {
    const std::lock_guard lock(recentLock);
    return recent;
}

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
    equalMatchOrder.emplace(*searchIndex, popularity);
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
        results.push_back(classifyMatch(searchable, q, position));
    }
    if (prefixMatches.size() < enoughPrefixMatches) {
        for (const ScoredEmoji& fuzzy : performFuzzySearchWithScores(searchable, q, fuzzyThreshold))
            if (!seen[fuzzy.position])
                results.push_back(fuzzy);
    }
    return topResults(searchable, q, results);
}

SearchEngine::ScoredEmoji SearchEngine::classifyMatch(const SearchIndex& index,
                                                      const SearchWord& query, qsizetype position) {
    const std::span<const SearchWord> names = index.names(position);
    const size_t firstName = index.firstNameNumber(position);
    const size_t firstKeyword = index.firstKeywordNumber(position);
    for (size_t i = 0; i < names.size(); ++i)
        if (equals(names[i].characters, query.characters))
            return {position, MatchType::exactName(), firstName + i};
    for (size_t i = 0; i < names.size(); ++i)
        if (startsWith(names[i].characters, query.characters))
            return {position, MatchType::prefixName(), firstName + i};
    // The first keyword that equals or begins with the query decides.
    const std::span<const SearchWord> keywords = index.keywords(position);
    for (size_t i = 0; i < keywords.size(); ++i) {
        if (equals(keywords[i].characters, query.characters))
            return {position, MatchType::exactKeyword(), firstKeyword + i};
        if (startsWith(keywords[i].characters, query.characters))
            return {position, MatchType::prefixKeyword(), firstKeyword + i};
    }
    std::optional<size_t> closestName;
    int nameDistance = fuzzyThreshold + 1;
    for (size_t i = 0; i < names.size(); ++i) {
        const int distance =
            EditDistance::bounded(query.characters, names[i].characters, fuzzyThreshold);
        if (distance < nameDistance) {
            nameDistance = distance;
            closestName = firstName + i;
        }
    }
    if (nameDistance <= fuzzyThreshold)
        return {position, MatchType::fuzzyName(nameDistance), closestName};
    for (size_t i = 0; i < keywords.size(); ++i) {
        const int distance =
            EditDistance::bounded(query.characters, keywords[i].characters, fuzzyThreshold);
        if (distance <= fuzzyThreshold)
            return {position, MatchType::fuzzyKeyword(distance), firstKeyword + i};
    }
    return {position, MatchType::fuzzyKeyword(fuzzyThreshold + 1), std::nullopt};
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
            results.push_back({position, match, word});
        } else if (results.back().matchType.kind() == match.kind() &&
                   distance < results.back().matchType.distance()) {
            results.back().matchType = match;
            results.back().word = word;
        }
    }
    return results;
}

QList<Emoji> SearchEngine::topResults(const SearchIndex& index, const SearchWord& query,
                                      const std::vector<ScoredEmoji>& results) const {
    struct Ranked {
        int priority;
        int recentRank;
        double cost;
        size_t nameLength;
        qsizetype position;
    };
    const std::shared_ptr<const RecentRanks> recentNow = recentRanks();
    const int notRecent = static_cast<int>(recentNow->size());
    std::vector<Ranked> ranked;
    ranked.reserve(results.size());
    for (const ScoredEmoji& result : results)
        ranked.push_back({result.matchType.priority(),
                          recentNow->value(index.emoji(result.position).codepoint, notRecent),
                          equalMatchOrder->cost(result.position, result.word, query),
                          equalMatchOrder->nameLength(result.position, result.word),
                          result.position});
    // Stable: what ties on every sign keeps the order found in (trie order, then catalogue order).
    const auto count = std::min<qsizetype>(maxResults, static_cast<qsizetype>(ranked.size()));
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return std::tie(a.priority, a.recentRank, a.cost, a.nameLength) <
               std::tie(b.priority, b.recentRank, b.cost, b.nameLength);
    });
    QList<Emoji> emojis;
    emojis.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        emojis.append(index.emoji(ranked[i].position));
    return emojis;
}
