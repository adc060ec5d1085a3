#pragma once

#include "CharacterCoder.h"
#include "MatchType.h"
#include "SearchIndex.h"

#include "Models/Emoji.h"
#include "Models/LocaleCatalog.h"
#include "Models/Manifest.h"

#include <QList>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

// The part of SearchManager that background threads share: the catalogue, its index and the
// ranked search. The index is built exactly once, by whichever needs it first (the background
// build or a search); everyone else waits for that build, so a search never sees a partial index.
class SearchEngine {
public:
    explicit SearchEngine(const Manifest& manifest,
                          std::optional<LocaleCatalog> translation = std::nullopt);

    // Builds the index unless it exists, and logs how long that took.
    void buildIndex();
    bool isIndexed() const { return indexed.load(std::memory_order_acquire); }
    // At most maxResults emoji for a query as typed, best matches first.
    QList<Emoji> search(const QString& query);

private:
    struct ScoredEmoji {
        qsizetype position;
        MatchType matchType;
    };

    static constexpr int maxResults = 50;
    static constexpr int fuzzyThreshold = 2;
    // Prefix lookups that find this many emoji skip the fuzzy scan.
    static constexpr qsizetype enoughPrefixMatches = 10;

    const SearchIndex& index();
    void build();
    static MatchType classifyMatch(const SearchIndex& index, const SearchWord& query,
                                   qsizetype position);
    static std::vector<ScoredEmoji>
    performFuzzySearchWithScores(const SearchIndex& index, const SearchWord& query, int threshold);
    static QList<Emoji> topResults(const SearchIndex& index, std::vector<ScoredEmoji>& results);

    QList<Emoji> allEmojis;
    std::optional<LocaleCatalog> translation;
    std::once_flag indexBuilt;
    std::optional<SearchIndex> searchIndex;
    std::atomic<bool> indexed{false};
};
