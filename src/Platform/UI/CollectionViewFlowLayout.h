#pragma once

#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "Platform/UI/IndexPath.h"

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QSize>

#include <optional>
#include <vector>

class CollectionView;

// A vertical flow layout: each section is its header (as wide as the collection view), then its
// items row by row, left to right, at a fixed pitch of item size plus minimum spacing, inside the
// section inset. As many items fit in a row as the width allows, at least one. The layout reads
// its collection view's width, counts and header sizes when it is next queried after an
// invalidation.
class CollectionViewFlowLayout : public QObject {
    Q_OBJECT
public:
    explicit CollectionViewFlowLayout(CollectionView* collectionView);

    CollectionView* collectionView() const { return owner; }

    QSize itemSize() const { return item; }
    void setItemSize(const QSize& size);
    int minimumInteritemSpacing() const { return interitemSpacing; }
    void setMinimumInteritemSpacing(int spacing);
    int minimumLineSpacing() const { return lineSpacing; }
    void setMinimumLineSpacing(int spacing);
    QMargins sectionInset() const { return inset; }
    void setSectionInset(const QMargins& margins);
    // Only the height matters; the delegate may answer per section instead.
    QSize headerReferenceSize() const { return headerSize; }
    void setHeaderReferenceSize(const QSize& size);

    int itemsPerRow() const;
    QSize collectionViewContentSize() const;
    std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForItem(const IndexPath& path) const;
    // Header frames exist for every section, zero-high where the header height is 0.
    std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForSupplementaryView(const QString& kind, const IndexPath& path) const;
    // Items whose frames intersect `rect`, in ascending order.
    QList<IndexPath> indexPathsForItems(const QRect& rect) const;
    // Sections whose non-empty headers intersect `rect`, in ascending order.
    QList<int> sectionsWithHeaders(const QRect& rect) const;
    std::optional<IndexPath> indexPathForItem(const QPoint& point) const;

    // Marks the geometry stale and tells the collection view to lay its elements out again.
    void invalidateLayout();
    // Only a change of width moves anything; scrolling and height changes do not.
    bool shouldInvalidateLayout(const QSize& newViewportSize) const;

signals:
    void layoutInvalidated();

private:
    struct Section {
        int top;
        int headerHeight;
        int itemsTop;
        int itemCount;
        int bottom;
    };

    void assign(auto& field, const auto& value);
    void prepareIfNeeded() const;
    void prepare() const;
    int sectionHeaderHeight(int section) const;
    const Section* sectionAt(int section) const;
    QRect itemFrame(const Section& section, int item) const;
    QList<const Section*> sectionsIntersecting(int top, int bottom) const;

    CollectionView* owner;
    QSize item{50, 50};
    int interitemSpacing = 10;
    int lineSpacing = 10;
    QMargins inset;
    QSize headerSize;

    mutable bool prepared = false;
    mutable int width = 0;
    mutable int columns = 1;
    mutable std::vector<Section> sections;
};
