#pragma once

#include "Platform/UI/CollectionViewItem.h"
#include "Platform/UI/CollectionViewLayoutAttributes.h"
#include "Platform/UI/CollectionViewReusableView.h"
#include "Platform/UI/CollectionViewReuseQueue.h"
#include "Platform/UI/IndexPath.h"

#include <QAbstractScrollArea>
#include <QEasingCurve>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVariantAnimation>

#include <chrono>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CollectionViewDataSource;
class CollectionViewDelegate;
class CollectionViewFlowLayout;
class CollectionViewPrefetchDataSource;
class QStyle;

// A scrolling grid of sections, each a header and items, laid out by a vertical flow layout.
// It is virtualised: only the items and headers inside the visible rectangle exist as widgets,
// recycled per reuse identifier as they scroll out; the items in a band of rows above and below
// it are announced to the prefetch data source. At most one item is selected; the selection may
// be empty. Keys are left to the window (the collection view takes no focus by default and
// passes every key on), so the window drives selection and scrolling itself.
class CollectionView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ScrollPosition {
        None,               // do not scroll
        Top,                // the item's top at the top of the visible area
        CenteredVertically, // the item's centre at the centre of the visible area
    };

    struct ScrollAnimation {
        std::chrono::milliseconds duration;
        QEasingCurve easing;
    };

    using ItemFactory = std::function<CollectionViewItem*()>;
    using SupplementaryViewFactory = std::function<CollectionViewReusableView*()>;

    static inline const QString elementKindSectionHeader =
        QStringLiteral("CollectionElementKindSectionHeader");
    // Rows of the band on each side of the visible area whose items are prefetched.
    static constexpr int prefetchRowCount = 2;

    explicit CollectionView(QWidget* parent = nullptr);
    ~CollectionView() override;

    // Not owned; each must stay alive while it is set.
    CollectionViewDataSource* dataSource() const { return source; }
    void setDataSource(CollectionViewDataSource* dataSource);
    CollectionViewDelegate* delegate() const { return viewDelegate; }
    void setDelegate(CollectionViewDelegate* delegate);
    CollectionViewPrefetchDataSource* prefetchDataSource() const { return prefetcher; }
    void setPrefetchDataSource(CollectionViewPrefetchDataSource* prefetchDataSource);

    CollectionViewFlowLayout* collectionViewLayout() const { return layout; }

    void registerItem(ItemFactory factory, const QString& identifier);
    template <std::derived_from<CollectionViewItem> Item>
    void registerItem(const QString& identifier) {
        registerItem([] { return new Item; }, identifier);
    }
    void registerSupplementaryView(SupplementaryViewFactory factory, const QString& kind,
                                   const QString& identifier);
    template <std::derived_from<CollectionViewReusableView> View>
    void registerSupplementaryView(const QString& kind, const QString& identifier) {
        registerSupplementaryView([] { return new View; }, kind, identifier);
    }
    // A recycled or new view for the identifier, or null if none is registered. For the data
    // source, while it is asked for the element at `indexPath`.
    CollectionViewItem* makeItem(const QString& identifier, const IndexPath& indexPath);
    CollectionViewReusableView* makeSupplementaryView(const QString& kind,
                                                      const QString& identifier,
                                                      const IndexPath& indexPath);

    // Reads every count from the data source again and asks for every shown view anew. The
    // selection survives if it still names an item.
    void reloadData();
    // The same for some sections; a change in the number of sections reloads everything.
    void reloadSections(const QSet<int>& sections);

    int numberOfSections() const;
    int numberOfItemsInSection(int section) const;

    QSet<IndexPath> selectionIndexPaths() const;
    // Selects one item (the first valid one of the set), replacing the selection. Does not
    // call the delegate.
    void selectItems(const QSet<IndexPath>& indexPaths, ScrollPosition scrollPosition);
    void deselectItems(const QSet<IndexPath>& indexPaths);
    void deselectAll();

    void scrollToItems(const QSet<IndexPath>& indexPaths, ScrollPosition scrollPosition,
                       std::optional<ScrollAnimation> animation = std::nullopt);
    // Puts content row `y` at the top of the visible area (clamped to the scroll range).
    void scrollToY(int y, std::optional<ScrollAnimation> animation = std::nullopt);
    // The part of the content shown, in content coordinates.
    QRect visibleRect() const;

    // The shown item at the index path, or null when it is not on screen. A hidden view lays
    // nothing out; it catches up when shown.
    CollectionViewItem* item(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPath(const CollectionViewItem* item) const;
    // The item under a point in content coordinates, whether shown or not.
    std::optional<IndexPath> indexPathForItem(const QPoint& point) const;
    QList<IndexPath> indexPathsForVisibleItems() const;
    CollectionViewReusableView* supplementaryView(const QString& kind,
                                                  const IndexPath& indexPath) const;
    std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForItem(const IndexPath& indexPath) const;
    std::optional<CollectionViewLayoutAttributes>
    layoutAttributesForSupplementaryElement(const QString& kind, const IndexPath& indexPath) const;

signals:
    // The visible rectangle moved or changed its size.
    void boundsDidChange();

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class CollectionViewItem;

    void itemPressed(CollectionViewItem* item);
    void itemReleased(CollectionViewItem* item, bool inside);

    bool isValid(const IndexPath& indexPath) const;
    void loadCountsIfNeeded() const;
    void relayout();
    void updateScrollRange();
    void layoutVisibleElements();
    void updateVisibleItems(const QList<IndexPath>& shown);
    void updateVisibleHeaders(const QRect& visible);
    void updatePrefetchBand(const QRect& visible, const QList<IndexPath>& shown);
    CollectionViewItem* displayItem(const IndexPath& indexPath);
    CollectionViewReusableView* displayHeader(int section);
    void place(QWidget* view, const QRect& frame);
    void recycleItems(const std::function<bool(const IndexPath&)>& shouldRecycle);
    void recycleHeaders(const std::function<bool(int)>& shouldRecycle);
    void setSelection(std::optional<IndexPath> indexPath);
    int scrollTarget(const QRect& frame, ScrollPosition scrollPosition) const;

    CollectionViewDataSource* source = nullptr;
    CollectionViewDelegate* viewDelegate = nullptr;
    CollectionViewPrefetchDataSource* prefetcher = nullptr;
    CollectionViewFlowLayout* layout;
    std::unique_ptr<QStyle> scrollBarStyle;

    CollectionViewReuseQueue<CollectionViewItem> itemQueue;
    QHash<QString, CollectionViewReuseQueue<CollectionViewReusableView>> supplementaryQueues;

    mutable std::optional<std::vector<int>> itemCounts;
    QHash<IndexPath, CollectionViewItem*> visibleItems;
    QHash<int, CollectionViewReusableView*> visibleHeaders;
    QList<IndexPath> prefetching;
    QList<IndexPath> previouslyShown;
    std::optional<IndexPath> selection;
    QPointer<CollectionViewItem> pressedItem;
    std::optional<IndexPath> pressedIndexPath;
    QVariantAnimation scrollAnimation;
};
