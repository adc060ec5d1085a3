#include "CollectionViewFlowLayout.h"

#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewDelegate.h"

#include <algorithm>

namespace {

int floorDiv(int numerator, int denominator) {
    const int quotient = numerator / denominator;
    return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1
                                                                                  : quotient;
}

struct Span {
    int first;
    int last;
};

// The cells of a row of `count` cells, each `extent` long at `origin + i * pitch`, that overlap
// the half-open interval [low, high). Empty when last < first.
Span cellsOverlapping(int origin, int pitch, int extent, int count, int low, int high) {
    const int first = std::max(0, floorDiv(low - extent - origin, pitch) + 1);
    const int last = std::min(count - 1, floorDiv(high - origin - 1, pitch));
    return {first, last};
}

// The cell of that row holding `position`, if any (spacing between cells holds none).
std::optional<int> cellAt(int origin, int pitch, int extent, int count, int position) {
    const int offset = position - origin;
    if (offset < 0)
        return std::nullopt;
    const int index = offset / pitch;
    if (index >= count || offset - index * pitch >= extent)
        return std::nullopt;
    return index;
}

int ceilDiv(int numerator, int denominator) {
    return (numerator + denominator - 1) / denominator;
}

} // namespace

CollectionViewFlowLayout::CollectionViewFlowLayout(CollectionView* collectionView)
    : QObject(collectionView)
    , owner(collectionView) {}

void CollectionViewFlowLayout::assign(auto& field, const auto& value) {
    if (field == value)
        return;
    field = value;
    invalidateLayout();
}

void CollectionViewFlowLayout::setItemSize(const QSize& size) {
    assign(item, size);
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(int spacing) {
    assign(interitemSpacing, spacing);
}

void CollectionViewFlowLayout::setMinimumLineSpacing(int spacing) {
    assign(lineSpacing, spacing);
}

void CollectionViewFlowLayout::setSectionInset(const QMargins& margins) {
    assign(inset, margins);
}

void CollectionViewFlowLayout::setHeaderReferenceSize(const QSize& size) {
    assign(headerSize, size);
}

void CollectionViewFlowLayout::invalidateLayout() {
    prepared = false;
    emit layoutInvalidated();
}

bool CollectionViewFlowLayout::shouldInvalidateLayout(const QSize& newViewportSize) const {
    return prepared && newViewportSize.width() != width;
}

int CollectionViewFlowLayout::itemsPerRow() const {
    prepareIfNeeded();
    return columns;
}

QSize CollectionViewFlowLayout::collectionViewContentSize() const {
    prepareIfNeeded();
    return {width, sections.empty() ? 0 : sections.back().bottom};
}

std::optional<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForItem(const IndexPath& path) const {
    prepareIfNeeded();
    const Section* section = sectionAt(path.section);
    if (!section || path.item < 0 || path.item >= section->itemCount)
        return std::nullopt;
    return CollectionViewLayoutAttributes{path, itemFrame(*section, path.item)};
}

std::optional<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForSupplementaryView(const QString& kind,
                                                               const IndexPath& path) const {
    prepareIfNeeded();
    const Section* section = sectionAt(path.section);
    if (kind != CollectionView::elementKindSectionHeader || !section)
        return std::nullopt;
    return CollectionViewLayoutAttributes{path,
                                          QRect(0, section->top, width, section->headerHeight)};
}

QList<IndexPath> CollectionViewFlowLayout::indexPathsForItems(const QRect& rect) const {
    prepareIfNeeded();
    QList<IndexPath> paths;
    const int pitchX = item.width() + interitemSpacing;
    const int pitchY = item.height() + lineSpacing;
    const Span cols = cellsOverlapping(inset.left(), pitchX, item.width(), columns, rect.left(),
                                       rect.left() + rect.width());
    for (const Section* section : sectionsIntersecting(rect.top(), rect.top() + rect.height())) {
        const int sectionIndex = static_cast<int>(section - sections.data());
        const Span rows = cellsOverlapping(section->itemsTop, pitchY, item.height(),
                                           ceilDiv(section->itemCount, columns), rect.top(),
                                           rect.top() + rect.height());
        for (int row = rows.first; row <= rows.last; ++row) {
            for (int col = cols.first; col <= cols.last; ++col) {
                const int index = row * columns + col;
                if (index < section->itemCount)
                    paths.append({sectionIndex, index});
            }
        }
    }
    return paths;
}

QList<int> CollectionViewFlowLayout::sectionsWithHeaders(const QRect& rect) const {
    prepareIfNeeded();
    QList<int> result;
    const int bottom = rect.top() + rect.height();
    for (const Section* section : sectionsIntersecting(rect.top(), bottom)) {
        const bool headerVisible =
            section->top < bottom && section->top + section->headerHeight > rect.top();
        if (section->headerHeight > 0 && headerVisible)
            result.append(static_cast<int>(section - sections.data()));
    }
    return result;
}

std::optional<IndexPath> CollectionViewFlowLayout::indexPathForItem(const QPoint& point) const {
    prepareIfNeeded();
    const QList<const Section*> hit = sectionsIntersecting(point.y(), point.y() + 1);
    if (hit.isEmpty())
        return std::nullopt;
    const Section& section = *hit.first();
    const auto row = cellAt(section.itemsTop, item.height() + lineSpacing, item.height(),
                            ceilDiv(section.itemCount, columns), point.y());
    const auto col =
        cellAt(inset.left(), item.width() + interitemSpacing, item.width(), columns, point.x());
    if (!row || !col || *row * columns + *col >= section.itemCount)
        return std::nullopt;
    return IndexPath{static_cast<int>(&section - sections.data()), *row * columns + *col};
}

void CollectionViewFlowLayout::prepareIfNeeded() const {
    if (!prepared)
        prepare();
}

void CollectionViewFlowLayout::prepare() const {
    prepared = true;
    width = owner->viewport()->width();
    const int available = width - inset.left() - inset.right() + interitemSpacing;
    columns = std::max(1, available / (item.width() + interitemSpacing));
    sections.clear();
    int top = 0;
    for (int index = 0; index < owner->numberOfSections(); ++index) {
        const int count = owner->numberOfItemsInSection(index);
        const int rows = ceilDiv(count, columns);
        const int headerHeight = sectionHeaderHeight(index);
        const int itemsTop = top + headerHeight + inset.top();
        const int itemsHeight = rows * item.height() + std::max(0, rows - 1) * lineSpacing;
        sections.push_back(
            {top, headerHeight, itemsTop, count, itemsTop + itemsHeight + inset.bottom()});
        top = sections.back().bottom;
    }
}

int CollectionViewFlowLayout::sectionHeaderHeight(int section) const {
    CollectionViewDelegate* delegate = owner->delegate();
    const auto answer =
        delegate ? delegate->referenceSizeForHeaderInSection(owner, section) : std::nullopt;
    return answer.value_or(headerSize).height();
}

const CollectionViewFlowLayout::Section* CollectionViewFlowLayout::sectionAt(int section) const {
    if (section < 0 || section >= static_cast<int>(sections.size()))
        return nullptr;
    return &sections[static_cast<size_t>(section)];
}

QRect CollectionViewFlowLayout::itemFrame(const Section& section, int index) const {
    const int row = index / columns;
    const int col = index % columns;
    return {inset.left() + col * (item.width() + interitemSpacing),
            section.itemsTop + row * (item.height() + lineSpacing), item.width(), item.height()};
}

QList<const CollectionViewFlowLayout::Section*>
CollectionViewFlowLayout::sectionsIntersecting(int top, int bottom) const {
    QList<const Section*> result;
    auto section = std::partition_point(sections.begin(), sections.end(),
                                        [top](const Section& s) { return s.bottom <= top; });
    for (; section != sections.end() && section->top < bottom; ++section)
        result.append(&*section);
    return result;
}
