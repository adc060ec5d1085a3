#include "EqualMatchOrder.h"

#include <QHash>

#include <cmath>

namespace {

// Chosen by measurement against the table of everyday queries in the tests. How much a match
// loses when the query is not a whole word of the name:
constexpr double kPartWordWeight = 0.25;
// when its keyword stands late in its list (the last one loses almost this much):
constexpr double kKeywordPlaceWeight = 1.0;
// and for how far the emoji stands from the most used one (the last listed loses this much):
constexpr double kPopularityWeight = 2.0;
// An emoji the popularity list lacks counts as used a little less than its last one.
constexpr double kUnlistedPopularityCost = 1.25;

} // namespace

EqualMatchOrder::EqualMatchOrder(const SearchIndex& index, const QStringList& popularity)
    : index(index)
    , popularityCosts(index.emojiCount(), kUnlistedPopularityCost) {
    QHash<QString, qsizetype> ranks;
    for (qsizetype rank = 0; rank < popularity.size(); ++rank)
        ranks.insert(popularity.at(rank), rank);
    // Usage falls steeply over the first ranks and slowly after them.
    const double scale = std::log(static_cast<double>(popularity.size()) + 1.0);
    for (qsizetype position = 0; position < index.emojiCount(); ++position) {
        const auto rank = ranks.constFind(index.emoji(position).codepoint);
        if (rank != ranks.constEnd())
            popularityCosts[position] = std::log(static_cast<double>(*rank) + 1.0) / scale;
    }
}

double EqualMatchOrder::cost(qsizetype position, std::optional<size_t> word,
                             const SearchWord& query) const {
    const double matched = word ? wordCost(*word, query) : kPartWordWeight + kKeywordPlaceWeight;
    return matched + kPopularityWeight * popularityCosts[position];
}

double EqualMatchOrder::wordCost(size_t word, const SearchWord& query) const {
    const SearchWord& name = index.nameInLanguageOf(word);
    const double partWord = SearchWord::holdsAsWholeWord(name.characters, query.characters) ? 0 : 1;
    double keywordPlace = 0;
    if (!index.isName(word)) {
        const auto [place, count] = index.keywordPlace(word);
        keywordPlace = static_cast<double>(place) / static_cast<double>(count);
    }
    return kPartWordWeight * partWord + kKeywordPlaceWeight * keywordPlace;
}

size_t EqualMatchOrder::nameLength(qsizetype position, std::optional<size_t> word) const {
    return word ? index.nameInLanguageOf(*word).characters.size()
                : index.names(position).front().characters.size();
}
