#pragma once

#include "Platform/UI/IndexPath.h"

#include <QtGlobal>

#include <optional>
#include <vector>

class CollectionView;

// Where the arrow keys move the grid's selection: by item and by row within a section, and on
// into the nearest non-empty section before or after it. Nothing wraps around.
class GridNavigator {
public:
    GridNavigator(std::vector<int> itemCounts, int itemsPerRow);
    // The sections the collection view shows now, in rows of its current width.
    static GridNavigator of(const CollectionView& collectionView);
    // How many of the grid's cells fit side by side in a row of this width; at least one.
    static int itemsPerRow(int width);

    // Item 0 of the first non-empty section; none when every section is empty.
    std::optional<IndexPath> firstItem() const;
    // Where an arrow key moves the selection from `selected`; none at the edge of the grid or
    // for any other key.
    std::optional<IndexPath> target(quint16 keyCode, const IndexPath& selected) const;

private:
    std::optional<IndexPath> left(const IndexPath& from) const;
    std::optional<IndexPath> right(const IndexPath& from) const;
    std::optional<IndexPath> down(const IndexPath& from) const;
    std::optional<IndexPath> up(const IndexPath& from) const;

    std::optional<int> nonEmptySectionBefore(int section) const;
    std::optional<int> nonEmptySectionAfter(int section) const;
    int count(int section) const;

    std::vector<int> itemCounts;
    int perRow;
};
