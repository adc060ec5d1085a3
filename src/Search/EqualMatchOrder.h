#pragma once

#include "SearchIndex.h"
#include "SearchWord.h"

#include <QStringList>

#include <optional>
#include <vector>

// How results whose kind of match is equally good are ordered: by how well the query fits the
// word it matched, in that word's language, together with how much people use the emoji, then by
// the length of the name. Neither alone is enough: popularity alone puts 🥰 first for "smile",
// the words alone put 😼 there.
// Lower costs rank first. Reads the index it was made for, so it lives no longer than that.
class EqualMatchOrder {
public:
    // `popularity` holds code points, most used first; emoji it lacks count as rarely used.
    EqualMatchOrder(const SearchIndex& index, const QStringList& popularity);

    // The cost of the emoji at `position` matched through `word` (none when no word of it was
    // close enough to say).
    double cost(qsizetype position, std::optional<size_t> word, const SearchWord& query) const;
    // What decides between equal costs: the length of the name in the language of `word`, so
    // that a translated match is never judged by its English name. Shorter ranks first.
    size_t nameLength(qsizetype position, std::optional<size_t> word) const;

private:
    double wordCost(size_t word, const SearchWord& query) const;

    const SearchIndex& index;
    std::vector<double> popularityCosts; // by catalogue position, 0 for the most used
};
