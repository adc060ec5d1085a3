#include "CollectionView.h"

#include "Platform/UI/CollectionViewDataSource.h"
#include "Platform/UI/CollectionViewDelegate.h"
#include "Platform/UI/CollectionViewFlowLayout.h"
#include "Platform/UI/CollectionViewPrefetchDataSource.h"
#include "Platform/UI/TransientScrollBarStyle.h"

#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <iterator>

namespace {

// Sorted index-path lists: what is in `from` and not in `without`.
QList<IndexPath> difference(const QList<IndexPath>& from, const QList<IndexPath>& without) {
    QList<IndexPath> result;
    std::set_difference(from.begin(), from.end(), without.begin(), without.end(),
                        std::back_inserter(result));
    return result;
}

QList<IndexPath> intersection(const QList<IndexPath>& a, const QList<IndexPath>& b) {
    QList<IndexPath> result;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result));
    return result;
}

QList<IndexPath> merged(const QList<IndexPath>& a, const QList<IndexPath>& b) {
    QList<IndexPath> result;
    std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result));
    return result;
}

QList<IndexPath> sorted(const QList<IndexPath>& paths) {
    QList<IndexPath> result = paths;
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace

CollectionView::CollectionView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , layout(new CollectionViewFlowLayout(this))
    , scrollBarStyle(std::make_unique<TransientScrollBarStyle>()) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setStyle(scrollBarStyle.get());
    viewport()->setAutoFillBackground(false);
    connect(layout, &CollectionViewFlowLayout::layoutInvalidated, this, &CollectionView::relayout);
    connect(&scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { verticalScrollBar()->setValue(value.toInt()); });
}

CollectionView::~CollectionView() {
    // The scroll bar outlives this body (it is a child widget); give it back the shared style
    // before its own one goes.
    verticalScrollBar()->setStyle(nullptr);
}

void CollectionView::setDataSource(CollectionViewDataSource* dataSource) {
    source = dataSource;
    reloadData();
}

void CollectionView::setDelegate(CollectionViewDelegate* delegate) {
    viewDelegate = delegate;
    layout->invalidateLayout();
}

void CollectionView::setPrefetchDataSource(CollectionViewPrefetchDataSource* prefetchDataSource) {
    prefetcher = prefetchDataSource;
    prefetching.clear();
    previouslyShown.clear();
    layoutVisibleElements();
}

void CollectionView::registerItem(ItemFactory factory, const QString& identifier) {
    itemQueue.registerFactory(identifier, std::move(factory));
}

void CollectionView::registerSupplementaryView(SupplementaryViewFactory factory,
                                               const QString& kind, const QString& identifier) {
    supplementaryQueues[kind].registerFactory(identifier, std::move(factory));
}

CollectionViewItem* CollectionView::makeItem(const QString& identifier,
                                             const IndexPath& indexPath) {
    CollectionViewItem* made = itemQueue.dequeue(identifier, viewport());
    if (!made) {
        qWarning() << "CollectionView: no item registered for" << identifier << indexPath;
        return nullptr;
    }
    made->owner = this;
    return made;
}

CollectionViewReusableView* CollectionView::makeSupplementaryView(const QString& kind,
                                                                  const QString& identifier,
                                                                  const IndexPath& indexPath) {
    CollectionViewReusableView* made = supplementaryQueues[kind].dequeue(identifier, viewport());
    if (!made)
        qWarning() << "CollectionView: no" << kind << "registered for" << identifier << indexPath;
    return made;
}

void CollectionView::reloadData() {
    recycleItems([](const IndexPath&) { return true; });
    recycleHeaders([](int) { return true; });
    // Old index paths may now name other elements: forget them rather than cancel them.
    prefetching.clear();
    previouslyShown.clear();
    itemCounts.reset();
    if (selection && !isValid(*selection))
        selection.reset();
    layout->invalidateLayout();
}

void CollectionView::reloadSections(const QSet<int>& sections) {
    if (!source || source->numberOfSections(this) != numberOfSections()) {
        reloadData();
        return;
    }
    for (int section : sections) {
        if (section >= 0 && section < numberOfSections())
            (*itemCounts)[static_cast<size_t>(section)] =
                source->numberOfItemsInSection(this, section);
    }
    const auto inReloaded = [&sections](const IndexPath& path) {
        return sections.contains(path.section);
    };
    recycleItems(inReloaded);
    recycleHeaders([&sections](int section) { return sections.contains(section); });
    prefetching.removeIf(inReloaded);
    previouslyShown.removeIf(inReloaded);
    if (selection && !isValid(*selection))
        selection.reset();
    layout->invalidateLayout();
}

int CollectionView::numberOfSections() const {
    loadCountsIfNeeded();
    return static_cast<int>(itemCounts->size());
}

int CollectionView::numberOfItemsInSection(int section) const {
    loadCountsIfNeeded();
    if (section < 0 || section >= numberOfSections())
        return 0;
    return (*itemCounts)[static_cast<size_t>(section)];
}

void CollectionView::loadCountsIfNeeded() const {
    if (itemCounts)
        return;
    itemCounts.emplace();
    if (!source)
        return;
    const int sections = std::max(0, source->numberOfSections(const_cast<CollectionView*>(this)));
    for (int section = 0; section < sections; ++section) {
        const int items =
            source->numberOfItemsInSection(const_cast<CollectionView*>(this), section);
        itemCounts->push_back(std::max(0, items));
    }
}

bool CollectionView::isValid(const IndexPath& indexPath) const {
    return indexPath.item >= 0 && indexPath.item < numberOfItemsInSection(indexPath.section);
}

QSet<IndexPath> CollectionView::selectionIndexPaths() const {
    return selection ? QSet<IndexPath>{*selection} : QSet<IndexPath>{};
}

void CollectionView::selectItems(const QSet<IndexPath>& indexPaths, ScrollPosition scrollPosition) {
    std::optional<IndexPath> first;
    for (const IndexPath& path : indexPaths) {
        if (isValid(path) && (!first || path < *first))
            first = path;
    }
    if (!first)
        return;
    setSelection(first);
    scrollToItems({*first}, scrollPosition);
}

void CollectionView::deselectItems(const QSet<IndexPath>& indexPaths) {
    if (selection && indexPaths.contains(*selection))
        setSelection(std::nullopt);
}

void CollectionView::deselectAll() {
    setSelection(std::nullopt);
}

void CollectionView::setSelection(std::optional<IndexPath> indexPath) {
    if (selection == indexPath)
        return;
    if (CollectionViewItem* old = selection ? item(*selection) : nullptr)
        old->setSelected(false);
    selection = indexPath;
    if (CollectionViewItem* chosen = selection ? item(*selection) : nullptr)
        chosen->setSelected(true);
}

void CollectionView::scrollToItems(const QSet<IndexPath>& indexPaths, ScrollPosition scrollPosition,
                                   std::optional<ScrollAnimation> animation) {
    if (scrollPosition == ScrollPosition::None)
        return;
    std::optional<QRect> frame;
    for (const IndexPath& path : indexPaths) {
        if (const auto attributes = layout->layoutAttributesForItem(path))
            frame = frame ? frame->united(attributes->frame) : attributes->frame;
    }
    if (frame)
        scrollToY(scrollTarget(*frame, scrollPosition), animation);
}

int CollectionView::scrollTarget(const QRect& frame, ScrollPosition scrollPosition) const {
    if (scrollPosition == ScrollPosition::CenteredVertically)
        return frame.top() + frame.height() / 2 - viewport()->height() / 2;
    return frame.top();
}

void CollectionView::scrollToY(int y, std::optional<ScrollAnimation> animation) {
    QScrollBar* bar = verticalScrollBar();
    const int target = std::clamp(y, bar->minimum(), bar->maximum());
    scrollAnimation.stop();
    if (!animation || target == bar->value()) {
        bar->setValue(target);
        return;
    }
    scrollAnimation.setStartValue(bar->value());
    scrollAnimation.setEndValue(target);
    scrollAnimation.setDuration(static_cast<int>(animation->duration.count()));
    scrollAnimation.setEasingCurve(animation->easing);
    scrollAnimation.start();
}

QRect CollectionView::visibleRect() const {
    return {0, verticalScrollBar()->value(), viewport()->width(), viewport()->height()};
}

CollectionViewItem* CollectionView::item(const IndexPath& indexPath) const {
    return visibleItems.value(indexPath, nullptr);
}

std::optional<IndexPath> CollectionView::indexPath(const CollectionViewItem* shown) const {
    for (auto it = visibleItems.cbegin(); it != visibleItems.cend(); ++it) {
        if (it.value() == shown)
            return it.key();
    }
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItem(const QPoint& point) const {
    return layout->indexPathForItem(point);
}

QList<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    return sorted(visibleItems.keys());
}

CollectionViewReusableView* CollectionView::supplementaryView(const QString& kind,
                                                              const IndexPath& indexPath) const {
    if (kind != elementKindSectionHeader)
        return nullptr;
    return visibleHeaders.value(indexPath.section, nullptr);
}

std::optional<CollectionViewLayoutAttributes>
CollectionView::layoutAttributesForItem(const IndexPath& indexPath) const {
    return layout->layoutAttributesForItem(indexPath);
}

std::optional<CollectionViewLayoutAttributes>
CollectionView::layoutAttributesForSupplementaryElement(const QString& kind,
                                                        const IndexPath& indexPath) const {
    return layout->layoutAttributesForSupplementaryView(kind, indexPath);
}

void CollectionView::scrollContentsBy(int dx, int dy) {
    // Moves the shown views and, where the platform can, copies the pixels instead of
    // repainting them.
    viewport()->scroll(dx, dy);
    layoutVisibleElements();
    emit boundsDidChange();
}

void CollectionView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (layout->shouldInvalidateLayout(viewport()->size()))
        layout->invalidateLayout();
    else
        relayout();
    emit boundsDidChange();
}

void CollectionView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    relayout();
}

void CollectionView::keyPressEvent(QKeyEvent* event) {
    // Arrow keys, Return and typing belong to the window's keyboard navigation.
    event->ignore();
}

void CollectionView::wheelEvent(QWheelEvent* event) {
    scrollAnimation.stop();
    QAbstractScrollArea::wheelEvent(event);
}

void CollectionView::itemPressed(CollectionViewItem* pressed) {
    pressedItem = pressed;
    pressedIndexPath = indexPath(pressed);
}

void CollectionView::itemReleased(CollectionViewItem* released, bool inside) {
    const std::optional<IndexPath> path = indexPath(released);
    const bool clicked = inside && released == pressedItem && path && path == pressedIndexPath;
    pressedItem.clear();
    pressedIndexPath.reset();
    if (!clicked)
        return;
    setSelection(path);
    if (viewDelegate)
        viewDelegate->didSelectItemsAt(this, {*path});
}

void CollectionView::relayout() {
    updateScrollRange();
    layoutVisibleElements();
}

void CollectionView::updateScrollRange() {
    QScrollBar* bar = verticalScrollBar();
    const int contentHeight = layout->collectionViewContentSize().height();
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(layout->itemSize().height() / 2);
    bar->setRange(0, std::max(0, contentHeight - viewport()->height()));
}

void CollectionView::layoutVisibleElements() {
    // Nothing is in sight of a hidden view; showing it lays it out.
    if (!isVisible())
        return;
    const QRect visible = visibleRect();
    const QList<IndexPath> shown = layout->indexPathsForItems(visible);
    updateVisibleItems(shown);
    updateVisibleHeaders(visible);
    updatePrefetchBand(visible, shown);
}

void CollectionView::updateVisibleItems(const QList<IndexPath>& shown) {
    const QSet<IndexPath> wanted(shown.begin(), shown.end());
    recycleItems([&wanted](const IndexPath& path) { return !wanted.contains(path); });
    for (const IndexPath& path : shown) {
        CollectionViewItem* view = visibleItems.value(path, nullptr);
        if (!view)
            view = displayItem(path);
        if (view)
            place(view, layout->layoutAttributesForItem(path)->frame);
    }
}

void CollectionView::updateVisibleHeaders(const QRect& visible) {
    const QList<int> sections = layout->sectionsWithHeaders(visible);
    recycleHeaders([&sections](int section) { return !sections.contains(section); });
    for (int section : sections) {
        CollectionViewReusableView* view = visibleHeaders.value(section, nullptr);
        if (!view)
            view = displayHeader(section);
        if (view)
            place(
                view,
                layout->layoutAttributesForSupplementaryView(elementKindSectionHeader, {section, 0})
                    ->frame);
    }
}

void CollectionView::updatePrefetchBand(const QRect& visible, const QList<IndexPath>& shown) {
    if (!prefetcher)
        return;
    const int band =
        prefetchRowCount * (layout->itemSize().height() + layout->minimumLineSpacing());
    const QList<IndexPath> inBand =
        difference(layout->indexPathsForItems(visible.adjusted(0, -band, 0, band)), shown);
    // Items that scrolled into sight were needed after all: they leave the set silently.
    const QList<IndexPath> leaving = difference(difference(prefetching, inBand), shown);
    const QList<IndexPath> entering = difference(difference(inBand, prefetching), previouslyShown);
    prefetching = merged(intersection(prefetching, inBand), entering);
    previouslyShown = shown;
    if (!leaving.isEmpty())
        prefetcher->cancelPrefetchingForItemsAt(this, leaving);
    if (!entering.isEmpty())
        prefetcher->prefetchItemsAt(this, entering);
}

CollectionViewItem* CollectionView::displayItem(const IndexPath& indexPath) {
    CollectionViewItem* view =
        source ? source->itemForRepresentedObjectAt(this, indexPath) : nullptr;
    if (!view)
        return nullptr;
    if (view->parentWidget() != viewport())
        view->setParent(viewport());
    view->owner = this;
    view->setSelected(selection == indexPath);
    visibleItems.insert(indexPath, view);
    view->show();
    return view;
}

CollectionViewReusableView* CollectionView::displayHeader(int section) {
    CollectionViewReusableView* view = source ? source->viewForSupplementaryElementOfKind(
                                                    this, elementKindSectionHeader, {section, 0})
                                              : nullptr;
    if (!view)
        return nullptr;
    if (view->parentWidget() != viewport())
        view->setParent(viewport());
    visibleHeaders.insert(section, view);
    view->show();
    return view;
}

void CollectionView::place(QWidget* view, const QRect& frame) {
    view->setGeometry(frame.translated(0, -verticalScrollBar()->value()));
}

void CollectionView::recycleItems(const std::function<bool(const IndexPath&)>& shouldRecycle) {
    for (auto it = visibleItems.begin(); it != visibleItems.end();) {
        if (!shouldRecycle(it.key())) {
            ++it;
            continue;
        }
        CollectionViewItem* view = it.value();
        it = visibleItems.erase(it);
        if (view->isSelected())
            view->setSelected(false);
        itemQueue.enqueue(view);
    }
}

void CollectionView::recycleHeaders(const std::function<bool(int)>& shouldRecycle) {
    for (auto it = visibleHeaders.begin(); it != visibleHeaders.end();) {
        if (!shouldRecycle(it.key())) {
            ++it;
            continue;
        }
        CollectionViewReusableView* view = it.value();
        it = visibleHeaders.erase(it);
        supplementaryQueues[elementKindSectionHeader].enqueue(view);
    }
}
