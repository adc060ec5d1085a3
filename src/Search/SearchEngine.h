#pragma once

#include "CharacterCoder.h"
#include "EqualMatchOrder.h"
#include "MatchType.h"
#include "SearchIndex.h"

#include "Models/Emoji.h"
#include "Models/LocaleCatalog.h"
#include "Models/Manifest.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The part of SearchManager that background threads share: the catalogue, its index and the
// ranked search. The index is built exactly once, by whichever needs it first (the background
// build or a search); everyone else waits for that build, so a search never sees a partial index.
// Among results of equal priority, the user's recent emoji come first, newest first, then
// EqualMatchOrder decides, then the order in which they were found.
class SearchEngine {
public:
    // `popularity`: code points, most used first.
    explicit SearchEngine(const Manifest& manifest,
                          std::optional<LocaleCatalog> translation = std::nullopt,
                          QStringList popularity = {});

    // The code points the user chose lately, newest first. Any thread.
    void setRecentCodepoints(const QStringList& codepoints);

    // Builds the index unless it exists, and logs how long that took.
    void buildIndex();
    bool isIndexed() const { return indexed.load(std::memory_order_acquire); }
    // At most maxResults emoji for a query as typed, best matches first.
    QList<Emoji> search(const QString& query);

private:
    struct ScoredEmoji {
        qsizetype position;
        MatchType matchType;
        // The name or keyword that decided the match; none for a match no word came close to.
        std::optional<size_t> word;
    };
    using RecentRanks = QHash<QString, int>;

    static constexpr int maxResults = 50;
    static constexpr int fuzzyThreshold = 2;
    // Prefix lookups that find this many emoji skip the fuzzy scan.
    static constexpr qsizetype enoughPrefixMatches = 10;

    const SearchIndex& index();
    void build();
    static ScoredEmoji classifyMatch(const SearchIndex& index, const SearchWord& query,
                                     qsizetype position);
    static std::vector<ScoredEmoji>
    performFuzzySearchWithScores(const SearchIndex& index, const SearchWord& query, int threshold);
    QList<Emoji> topResults(const SearchIndex& index, const SearchWord& query,
                            const std::vector<ScoredEmoji>& results) const;
    std::shared_ptr<const RecentRanks> recentRanks() const;

    QList<Emoji> allEmojis;
    std::optional<LocaleCatalog> translation;
    std::once_flag indexBuilt;
    QStringList popularity;
    std::optional<SearchIndex> searchIndex;
    std::optional<EqualMatchOrder> equalMatchOrder;
    std::atomic<bool> indexed{false};
    mutable std::mutex recentLock;
    std::shared_ptr<const RecentRanks> recent = std::make_shared<const RecentRanks>();
};
