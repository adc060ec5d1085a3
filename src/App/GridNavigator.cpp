#include "GridNavigator.h"

#include "Platform/Input/VirtualKey.h"
#include "Platform/UI/CollectionView.h"
#include "Views/EmojiGridViewController.h"

#include <algorithm>

GridNavigator::GridNavigator(std::vector<int> itemCounts, int itemsPerRow)
    : itemCounts(std::move(itemCounts))
    , perRow(std::max(1, itemsPerRow)) {}

GridNavigator GridNavigator::of(const CollectionView& collectionView) {
    std::vector<int> counts;
    for (int section = 0; section < collectionView.numberOfSections(); ++section)
        counts.push_back(collectionView.numberOfItemsInSection(section));
    return GridNavigator(std::move(counts), itemsPerRow(collectionView.viewport()->width()));
}

// The grid's rows: cells side by side with their spacing between them, inset on both sides.
int GridNavigator::itemsPerRow(int width) {
    constexpr int pitch = EmojiGridViewController::itemSide + EmojiGridViewController::itemSpacing;
    const int available =
        width - 2 * EmojiGridViewController::sectionInset + EmojiGridViewController::itemSpacing;
    return std::max(1, available / pitch);
}

std::optional<IndexPath> GridNavigator::firstItem() const {
    const std::optional<int> section = nonEmptySectionAfter(-1);
    if (!section)
        return std::nullopt;
    return IndexPath{*section, 0};
}

std::optional<IndexPath> GridNavigator::target(quint16 keyCode, const IndexPath& selected) const {
    switch (keyCode) {
    case VirtualKey::LeftArrow:
        return left(selected);
    case VirtualKey::RightArrow:
        return right(selected);
    case VirtualKey::DownArrow:
        return down(selected);
    case VirtualKey::UpArrow:
        return up(selected);
    default:
        return std::nullopt;
    }
}

std::optional<IndexPath> GridNavigator::left(const IndexPath& from) const {
    if (from.item > 0)
        return IndexPath{from.section, from.item - 1};
    const std::optional<int> before = nonEmptySectionBefore(from.section);
    if (!before)
        return std::nullopt;
    return IndexPath{*before, count(*before) - 1};
}

std::optional<IndexPath> GridNavigator::right(const IndexPath& from) const {
    if (from.item < count(from.section) - 1)
        return IndexPath{from.section, from.item + 1};
    const std::optional<int> after = nonEmptySectionAfter(from.section);
    if (!after)
        return std::nullopt;
    return IndexPath{*after, 0};
}

// A short last row catches a move down at its last item; the next section is entered in the
// same column, or at its last item when it is shorter.
std::optional<IndexPath> GridNavigator::down(const IndexPath& from) const {
    const int items = count(from.section);
    const int row = from.item / perRow;
    const int column = from.item % perRow;
    const int rows = (items + perRow - 1) / perRow;
    if (row < rows - 1)
        return IndexPath{from.section, std::min((row + 1) * perRow + column, items - 1)};
    const std::optional<int> after = nonEmptySectionAfter(from.section);
    if (!after)
        return std::nullopt;
    return IndexPath{*after, std::min(column, count(*after) - 1)};
}

// The section before is entered in its last row, in the same column or at its last item.
std::optional<IndexPath> GridNavigator::up(const IndexPath& from) const {
    const int row = from.item / perRow;
    const int column = from.item % perRow;
    if (row >= 1)
        return IndexPath{from.section, (row - 1) * perRow + column};
    const std::optional<int> before = nonEmptySectionBefore(from.section);
    if (!before)
        return std::nullopt;
    const int last = count(*before) - 1;
    return IndexPath{*before, std::min(last, (last / perRow) * perRow + column)};
}

std::optional<int> GridNavigator::nonEmptySectionBefore(int section) const {
    for (int candidate = section - 1; candidate >= 0; --candidate) {
        if (count(candidate) > 0)
            return candidate;
    }
    return std::nullopt;
}

std::optional<int> GridNavigator::nonEmptySectionAfter(int section) const {
    for (int candidate = section + 1; candidate < int(itemCounts.size()); ++candidate) {
        if (count(candidate) > 0)
            return candidate;
    }
    return std::nullopt;
}

int GridNavigator::count(int section) const {
    return section >= 0 && section < int(itemCounts.size()) ? itemCounts[section] : 0;
}
