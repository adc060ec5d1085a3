#pragma once

#include <compare>

// How a query matched an emoji. Ordered by priority alone (lower ranks first); equal only when
// the kind and, for fuzzy matches, the distance are the same, so unequal values may tie.
class MatchType {
public:
    // Each kind's value is its base priority; only the fuzzy kinds add their distance to it.
    enum class Kind {
        exactName = 0,
        exactKeyword = 1,
        prefixName = 2,
        prefixKeyword = 3,
        fuzzyName = 4,
        fuzzyKeyword = 5
    };

    static MatchType exactName() { return MatchType(Kind::exactName); }
    static MatchType exactKeyword() { return MatchType(Kind::exactKeyword); }
    static MatchType prefixName() { return MatchType(Kind::prefixName); }
    static MatchType prefixKeyword() { return MatchType(Kind::prefixKeyword); }
    static MatchType fuzzyName(int distance) { return MatchType(Kind::fuzzyName, distance); }
    static MatchType fuzzyKeyword(int distance) { return MatchType(Kind::fuzzyKeyword, distance); }

    Kind kind() const { return matchKind; }
    int distance() const { return editDistance; }
    int priority() const { return static_cast<int>(matchKind) + editDistance; }

    friend bool operator==(const MatchType&, const MatchType&) = default;
    friend std::weak_ordering operator<=>(const MatchType& a, const MatchType& b) {
        return a.priority() <=> b.priority();
    }

private:
    explicit MatchType(Kind kind, int distance = 0)
        : matchKind(kind)
        , editDistance(distance) {}

    Kind matchKind;
    int editDistance;
};
