#include "EditDistance.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstdlib>
#include <utility>

int EditDistance::bounded(CharacterSpan a, CharacterSpan b, int threshold) {
    const int beyond = threshold + 1;
    if (std::equal(a.begin(), a.end(), b.begin(), b.end()))
        return 0;
    const auto m = static_cast<int>(a.size());
    const auto n = static_cast<int>(b.size());
    if (m == 0)
        return std::min(beyond, n);
    if (n == 0)
        return std::min(beyond, m);
    if (std::abs(m - n) > threshold)
        return beyond;

    // Two rows of the distance table are all it needs.
    QVarLengthArray<int, 64> rows(2 * (n + 1));
    int* previous = rows.data();
    int* current = previous + n + 1;
    for (int j = 0; j <= n; ++j)
        previous[j] = j;
    for (int i = 1; i <= m; ++i) {
        current[0] = i;
        int rowMin = i;
        for (int j = 1; j <= n; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j - 1] + cost, current[j - 1] + 1, previous[j] + 1});
            rowMin = std::min(rowMin, current[j]);
        }
        // Distances never shrink from one row to the next: once a whole row is past the
        // threshold, so is the result.
        if (rowMin > threshold)
            return beyond;
        std::swap(previous, current);
    }
    return std::min(previous[n], beyond);
}
