#pragma once

#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewDataSource.h"
#include "Platform/UI/CollectionViewFlowLayout.h"
#include "Views/EmojiGridViewController.h"

#include <QList>

// Sections of given sizes with plain items, laid out with the emoji grid's metrics: for tests of
// what works on any grid, without a catalogue.
class SectionSizesDataSource : public CollectionViewDataSource {
public:
    explicit SectionSizesDataSource(QList<int> counts)
        : counts(std::move(counts)) {}

    void attach(CollectionView& view) {
        view.registerItem<CollectionViewItem>(cellIdentifier());
        CollectionViewFlowLayout* layout = view.collectionViewLayout();
        const int side = EmojiGridViewController::itemSide;
        const int inset = EmojiGridViewController::sectionInset;
        layout->setItemSize({side, side});
        layout->setMinimumInteritemSpacing(EmojiGridViewController::itemSpacing);
        layout->setMinimumLineSpacing(EmojiGridViewController::itemSpacing);
        layout->setSectionInset({inset, inset, inset, inset});
        view.setDataSource(this);
    }

    int numberOfSections(CollectionView*) override { return int(counts.size()); }
    int numberOfItemsInSection(CollectionView*, int section) override {
        return counts.value(section);
    }
    CollectionViewItem* itemForRepresentedObjectAt(CollectionView* view,
                                                   const IndexPath& indexPath) override {
        return view->makeItem(cellIdentifier(), indexPath);
    }
    CollectionViewReusableView* viewForSupplementaryElementOfKind(CollectionView*, const QString&,
                                                                  const IndexPath&) override {
        return nullptr;
    }

private:
    static QString cellIdentifier() { return QStringLiteral("Cell"); }

    QList<int> counts;
};
