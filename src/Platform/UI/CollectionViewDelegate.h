#pragma once

#include "Platform/UI/IndexPath.h"

#include <QSet>
#include <QSize>

#include <optional>

class CollectionView;

// Told about the user's selections, and asked for per-section layout sizes.
class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;

    // A click on an item selected it. Programmatic selection does not come here.
    virtual void didSelectItemsAt(CollectionView* collectionView,
                                  const QSet<IndexPath>& indexPaths) = 0;
    // The header size of one section; without an answer the layout's headerReferenceSize
    // holds. Only the height is used: a header spans the collection view's width.
    virtual std::optional<QSize> referenceSizeForHeaderInSection(CollectionView* collectionView,
                                                                 int section) {
        Q_UNUSED(collectionView);
        Q_UNUSED(section);
        return std::nullopt;
    }
};
