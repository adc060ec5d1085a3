#pragma once

#include "Platform/UI/IndexPath.h"

#include <QList>

class CollectionView;

// Learns of items shortly before they may scroll into sight, so that their data can be loaded
// ahead of display. Index paths are in ascending order.
class CollectionViewPrefetchDataSource {
public:
    virtual ~CollectionViewPrefetchDataSource() = default;

    virtual void prefetchItemsAt(CollectionView* collectionView,
                                 const QList<IndexPath>& indexPaths) = 0;
    // The items left the prefetch band without being shown: their loads are no longer needed.
    virtual void cancelPrefetchingForItemsAt(CollectionView* collectionView,
                                             const QList<IndexPath>& indexPaths) = 0;
};
