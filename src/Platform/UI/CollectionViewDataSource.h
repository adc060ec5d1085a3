#pragma once

#include "Platform/UI/IndexPath.h"

#include <QString>

class CollectionView;
class CollectionViewItem;
class CollectionViewReusableView;

// Supplies a collection view with its sections and the views that show them. The counts are read
// on reloadData / reloadSections only; views are asked for when they scroll into sight and are
// usually obtained from CollectionView::makeItem / makeSupplementaryView.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;

    virtual int numberOfSections(CollectionView* collectionView) = 0;
    virtual int numberOfItemsInSection(CollectionView* collectionView, int section) = 0;
    virtual CollectionViewItem* itemForRepresentedObjectAt(CollectionView* collectionView,
                                                           const IndexPath& indexPath) = 0;
    // `indexPath.section` is the section; its item is 0. Null shows no view for the element.
    virtual CollectionViewReusableView*
    viewForSupplementaryElementOfKind(CollectionView* collectionView, const QString& kind,
                                      const IndexPath& indexPath) = 0;
};
