#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewDataSource.h"
#include "Platform/UI/CollectionViewDelegate.h"
#include "Platform/UI/CollectionViewFlowLayout.h"
#include "Platform/UI/CollectionViewPrefetchDataSource.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>

#include <memory>

namespace {

const QString cellIdentifier = QStringLiteral("Cell");
const QString headerIdentifier = QStringLiteral("Header");

// The panel's viewport: 7 items per row at the grid's metrics.
constexpr QSize viewportSize(320, 312);

class LabelCell : public CollectionViewItem {
public:
    std::optional<IndexPath> shown;
    void prepareForReuse() override { shown.reset(); }
};

class LabelHeader : public CollectionViewReusableView {
public:
    std::optional<int> section;
    void prepareForReuse() override { section.reset(); }
};

// Data source, delegate and prefetcher over plain item counts, recording what it is told.
class Grid : public CollectionViewDataSource,
             public CollectionViewDelegate,
             public CollectionViewPrefetchDataSource {
public:
    explicit Grid(QList<int> sectionCounts, QList<int> delegateHeaderHeights = {})
        : counts(std::move(sectionCounts))
        , headerHeights(std::move(delegateHeaderHeights)) {
        attach(*view);
    }

    void attach(CollectionView& collectionView) {
        collectionView.registerItem(
            [this] {
                ++itemsCreated;
                return new LabelCell;
            },
            cellIdentifier);
        collectionView.registerSupplementaryView(
            [this] {
                ++headersCreated;
                return new LabelHeader;
            },
            CollectionView::elementKindSectionHeader, headerIdentifier);
        CollectionViewFlowLayout* layout = collectionView.collectionViewLayout();
        layout->setItemSize({40, 40});
        layout->setMinimumInteritemSpacing(4);
        layout->setMinimumLineSpacing(4);
        layout->setSectionInset({8, 8, 8, 8});
        layout->setHeaderReferenceSize({0, 28});
        collectionView.setDelegate(this);
        collectionView.setPrefetchDataSource(this);
        collectionView.setDataSource(this);
    }

    void show(QSize size = viewportSize) {
        view->resize(size);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // The scroll bar is laid out once its range is known.
        QCoreApplication::processEvents();
    }

    int numberOfSections(CollectionView*) override { return static_cast<int>(counts.size()); }
    int numberOfItemsInSection(CollectionView*, int section) override {
        return counts.value(section);
    }
    CollectionViewItem* itemForRepresentedObjectAt(CollectionView* collectionView,
                                                   const IndexPath& path) override {
        auto* cell = static_cast<LabelCell*>(collectionView->makeItem(cellIdentifier, path));
        cell->shown = path;
        return cell;
    }
    CollectionViewReusableView* viewForSupplementaryElementOfKind(CollectionView* collectionView,
                                                                  const QString& kind,
                                                                  const IndexPath& path) override {
        auto* header = static_cast<LabelHeader*>(
            collectionView->makeSupplementaryView(kind, headerIdentifier, path));
        header->section = path.section;
        return header;
    }
    void didSelectItemsAt(CollectionView*, const QSet<IndexPath>& paths) override {
        selections.append(paths);
    }
    std::optional<QSize> referenceSizeForHeaderInSection(CollectionView*, int section) override {
        if (headerHeights.isEmpty())
            return std::nullopt;
        return QSize(0, headerHeights.value(section));
    }
    void prefetchItemsAt(CollectionView*, const QList<IndexPath>& paths) override {
        prefetched += paths;
    }
    void cancelPrefetchingForItemsAt(CollectionView*, const QList<IndexPath>& paths) override {
        cancelled += paths;
    }

    LabelCell* cell(const IndexPath& path) const {
        return static_cast<LabelCell*>(view->item(path));
    }
    QRect frame(const IndexPath& path) const { return view->layoutAttributesForItem(path)->frame; }
    QRect headerFrame(int section) const {
        return view
            ->layoutAttributesForSupplementaryElement(CollectionView::elementKindSectionHeader,
                                                      {section, 0})
            ->frame;
    }
    QRect onScreen(const QRect& contentFrame) const {
        return contentFrame.translated(0, -view->visibleRect().top());
    }
    int scrollValue() const { return view->verticalScrollBar()->value(); }

    QList<int> counts;
    QList<int> headerHeights;
    int itemsCreated = 0;
    int headersCreated = 0;
    QList<QSet<IndexPath>> selections;
    QList<IndexPath> prefetched;
    QList<IndexPath> cancelled;
    // Last, so that it goes first: it must not outlive its data source.
    std::unique_ptr<CollectionView> view = std::make_unique<CollectionView>();
};

QList<IndexPath> itemsOfSection(int section, int first, int last) {
    QList<IndexPath> paths;
    for (int item = first; item <= last; ++item)
        paths.append({section, item});
    return paths;
}

QList<int> tenSectionsOf(int items) {
    return QList<int>(10, items);
}

// Every view of that class on the viewport, recycled ones included.
template <class View> QList<View*> all(const CollectionView& view) {
    QList<View*> result;
    for (QWidget* child : view.viewport()->findChildren<QWidget*>()) {
        if (auto* match = dynamic_cast<View*>(child))
            result.append(match);
    }
    return result;
}

template <class View> QList<View*> shown(const CollectionView& view) {
    QList<View*> result = all<View>(view);
    result.removeIf([&view](const View* v) { return !v->isVisibleTo(view.viewport()); });
    return result;
}

} // namespace

class TestCollectionView : public QObject {
    Q_OBJECT
private slots:
    void layoutGeometry_data();
    void layoutGeometry();
    void hitTesting_data();
    void hitTesting();
    void onlyCellsInSightExistWhileScrolling();
    void prefetchBandFollowsScrolling();
    void singleSelection();
    void scrollToItems_data();
    void scrollToItems();
    void animatedScrollEndsAtTarget();
    void reloadDataWithFewerSectionsKeepsNothingStale();
    void reloadSectionsRefreshesOnlyThoseSections();
    void clickSelectsAndTellsDelegate_data();
    void clickSelectsAndTellsDelegate();
    void boundsChangeOnScrollAndResize();
    void keysReachTheWindow();
    void wheelScrolls();
};

void TestCollectionView::layoutGeometry_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<int>>("delegateHeaderHeights");
    QTest::addColumn<int>("itemsPerRow");
    QTest::addColumn<IndexPath>("probe");
    QTest::addColumn<QRect>("itemFrame");
    QTest::addColumn<int>("headerSection");
    QTest::addColumn<QRect>("headerFrame");
    QTest::addColumn<int>("contentHeight");

    // Section 0: header 0..28, items from 36 at a pitch of 44, inset 8 below the last row.
    QTest::newRow("panel width, second row")
        << 320 << QList<int>{10, 3} << QList<int>{} << 7 << IndexPath{0, 8} << QRect(52, 80, 40, 40)
        << 1 << QRect(0, 128, 320, 28) << 212;
    QTest::newRow("panel width, next section")
        << 320 << QList<int>{10, 3} << QList<int>{} << 7 << IndexPath{1, 2}
        << QRect(96, 164, 40, 40) << 0 << QRect(0, 0, 320, 28) << 212;
    QTest::newRow("narrower: six per row")
        << 300 << QList<int>{10} << QList<int>{} << 6 << IndexPath{0, 6} << QRect(8, 80, 40, 40)
        << 0 << QRect(0, 0, 300, 28) << 128;
    QTest::newRow("too narrow for one: still one")
        << 30 << QList<int>{3} << QList<int>{} << 1 << IndexPath{0, 2} << QRect(8, 124, 40, 40) << 0
        << QRect(0, 0, 30, 28) << 172;
    QTest::newRow("empty section keeps header and insets")
        << 320 << QList<int>{7, 0, 1} << QList<int>{} << 7 << IndexPath{2, 0}
        << QRect(8, 164, 40, 40) << 1 << QRect(0, 84, 320, 28) << 212;
    QTest::newRow("delegate hides the first header")
        << 320 << QList<int>{3, 3} << QList<int>{0, 28} << 7 << IndexPath{0, 0}
        << QRect(8, 8, 40, 40) << 1 << QRect(0, 56, 320, 28) << 140;
    QTest::newRow("delegate header sizes move later sections")
        << 320 << QList<int>{3, 3} << QList<int>{0, 28} << 7 << IndexPath{1, 0}
        << QRect(8, 92, 40, 40) << 0 << QRect(0, 0, 320, 0) << 140;
}

void TestCollectionView::layoutGeometry() {
    QFETCH(int, width);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, delegateHeaderHeights);
    QFETCH(IndexPath, probe);

    Grid grid(counts, delegateHeaderHeights);
    grid.show({width, 312});
    const CollectionViewFlowLayout* layout = grid.view->collectionViewLayout();

    QTEST(layout->itemsPerRow(), "itemsPerRow");
    QTEST(grid.frame(probe), "itemFrame");
    QFETCH(int, headerSection);
    QTEST(grid.headerFrame(headerSection), "headerFrame");
    QTEST(layout->collectionViewContentSize().height(), "contentHeight");
}

void TestCollectionView::hitTesting_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<std::optional<IndexPath>>("expected");

    // Sections of 10 and 3 items at the panel width (frames as in layoutGeometry).
    QTest::newRow("first item, top-left") << QPoint(8, 36) << std::optional(IndexPath{0, 0});
    QTest::newRow("first item, bottom-right") << QPoint(47, 75) << std::optional(IndexPath{0, 0});
    QTest::newRow("spacing between items") << QPoint(49, 40) << std::optional<IndexPath>();
    QTest::newRow("second item") << QPoint(52, 36) << std::optional(IndexPath{0, 1});
    QTest::newRow("header") << QPoint(10, 20) << std::optional<IndexPath>();
    QTest::newRow("left inset") << QPoint(4, 40) << std::optional<IndexPath>();
    QTest::newRow("past the last item of a short row")
        << QPoint(140, 80) << std::optional<IndexPath>();
    QTest::newRow("next section") << QPoint(10, 164) << std::optional(IndexPath{1, 0});
    QTest::newRow("below the content") << QPoint(10, 400) << std::optional<IndexPath>();
}

void TestCollectionView::hitTesting() {
    QFETCH(QPoint, point);
    Grid grid({10, 3});
    grid.show();
    QTEST(grid.view->indexPathForItem(point), "expected");
}

void TestCollectionView::onlyCellsInSightExistWhileScrolling() {
    Grid grid(tenSectionsOf(200));
    grid.show();
    CollectionView& view = *grid.view;
    QCOMPARE(view.viewport()->size(), viewportSize); // the scroll bar lies over the content

    const QRect viewportRect(QPoint(0, 0), viewportSize);
    const int bottom = view.verticalScrollBar()->maximum();
    QVERIFY(bottom > 10 * 1000);
    for (int y = 0; y <= bottom + 20; y += 20) {
        view.scrollToY(y);
        const QRect visible = view.visibleRect();
        int expectedCells = 0;
        for (int section = 0; section < 10; ++section) {
            for (int item = 0; item < 200; ++item) {
                const IndexPath path{section, item};
                const bool inSight = grid.frame(path).intersects(visible);
                expectedCells += inSight;
                LabelCell* cell = grid.cell(path);
                QCOMPARE(cell != nullptr, inSight);
                if (cell) {
                    QCOMPARE(cell->shown, std::optional(path));
                    QCOMPARE(cell->geometry(), grid.onScreen(grid.frame(path)));
                    QVERIFY(cell->isVisible());
                }
            }
            auto* header = static_cast<LabelHeader*>(
                view.supplementaryView(CollectionView::elementKindSectionHeader, {section, 0}));
            QCOMPARE(header != nullptr, grid.headerFrame(section).intersects(visible));
            if (header) {
                QCOMPARE(header->section, std::optional(section));
                QCOMPARE(header->geometry(), grid.onScreen(grid.headerFrame(section)));
            }
        }
        QCOMPARE(shown<LabelCell>(view).size(), expectedCells);
        QVERIFY(expectedCells > 0);
    }
    // A 312-point window touches at most 8 rows of 7; headers of at most two sections.
    QVERIFY2(grid.itemsCreated <= 8 * 7, qPrintable(QString::number(grid.itemsCreated)));
    QVERIFY(grid.headersCreated <= 2);
    QCOMPARE(all<LabelCell>(view).size(), grid.itemsCreated);
}

void TestCollectionView::prefetchBandFollowsScrolling() {
    Grid grid(tenSectionsOf(200));
    grid.show();
    CollectionView& view = *grid.view;

    // Rows 0-6 (to y 336) are in sight; rows 7 and 8 lie within two rows below.
    QCOMPARE(grid.prefetched, itemsOfSection(0, 49, 62));
    QVERIFY(grid.cancelled.isEmpty());

    // One row down: row 7 comes into sight (no cancel for it) and row 9 enters the band.
    grid.prefetched.clear();
    view.scrollToY(44);
    QCOMPARE(grid.prefetched, itemsOfSection(0, 63, 69));
    QVERIFY(grid.cancelled.isEmpty());

    // A jump far away: the band's items that were never shown are cancelled, and the new band
    // is announced, all of it near the visible area and none of it in sight.
    grid.prefetched.clear();
    view.scrollToY(5000);
    QCOMPARE(grid.cancelled, itemsOfSection(0, 56, 69));
    QVERIFY(!grid.prefetched.isEmpty());
    const QRect band = view.visibleRect().adjusted(0, -88, 0, 88);
    for (const IndexPath& path : grid.prefetched) {
        QVERIFY(grid.frame(path).intersects(band));
        QVERIFY(!grid.frame(path).intersects(view.visibleRect()));
    }
    QVERIFY(std::is_sorted(grid.prefetched.begin(), grid.prefetched.end()));
}

void TestCollectionView::singleSelection() {
    Grid grid(tenSectionsOf(200));
    grid.show();
    CollectionView& view = *grid.view;
    using Position = CollectionView::ScrollPosition;

    view.selectItems({{0, 3}}, Position::None);
    QCOMPARE(view.selectionIndexPaths(), QSet<IndexPath>({{0, 3}}));
    QVERIFY(grid.cell({0, 3})->isSelected());

    view.selectItems({{0, 5}}, Position::None);
    QCOMPARE(view.selectionIndexPaths(), QSet<IndexPath>({{0, 5}}));
    QVERIFY(!grid.cell({0, 3})->isSelected());
    QVERIFY(grid.cell({0, 5})->isSelected());

    view.selectItems({{0, 999}, {42, 0}}, Position::None);
    QCOMPARE(view.selectionIndexPaths(), QSet<IndexPath>({{0, 5}}));

    view.selectItems({{2, 9}, {2, 4}}, Position::None);
    QCOMPARE(view.selectionIndexPaths(), QSet<IndexPath>({{2, 4}}));
    QVERIFY(grid.selections.isEmpty()); // programmatic selection does not reach the delegate

    // The state follows the item through recycling, not the cell.
    view.scrollToY(0);
    for (const IndexPath& path : view.indexPathsForVisibleItems())
        QVERIFY(!grid.cell(path)->isSelected());
    view.scrollToItems({{2, 4}}, Position::Top);
    QVERIFY(grid.cell({2, 4})->isSelected());
    const QList<LabelCell*> cells = all<LabelCell>(view);
    QCOMPARE(std::count_if(cells.begin(), cells.end(),
                           [](const LabelCell* cell) { return cell->isSelected(); }),
             1);

    view.deselectItems({{2, 5}});
    QCOMPARE(view.selectionIndexPaths().size(), 1);
    view.deselectItems({{2, 4}});
    QVERIFY(view.selectionIndexPaths().isEmpty());
    QVERIFY(!grid.cell({2, 4})->isSelected());

    view.selectItems({{2, 6}}, Position::None);
    view.deselectAll();
    QVERIFY(view.selectionIndexPaths().isEmpty());
    QVERIFY(!grid.cell({2, 6})->isSelected());
}

void TestCollectionView::scrollToItems_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<IndexPath>("target");
    QTest::addColumn<CollectionView::ScrollPosition>("position");
    QTest::addColumn<int>("expected");

    // Sections of 200 are 1316 high (29 rows); the content is 13160 high, so 12848 at most.
    using Position = CollectionView::ScrollPosition;
    QTest::newRow("top, same section") << 0 << IndexPath{0, 7} << Position::Top << 80;
    QTest::newRow("top, next section") << 0 << IndexPath{1, 0} << Position::Top << 1352;
    QTest::newRow("top, upwards") << 5000 << IndexPath{1, 0} << Position::Top << 1352;
    QTest::newRow("top, clamped at the end") << 0 << IndexPath{9, 199} << Position::Top << 12848;
    QTest::newRow("centred") << 0 << IndexPath{0, 70} << Position::CenteredVertically << 340;
    QTest::newRow("centred, clamped at the start")
        << 300 << IndexPath{0, 0} << Position::CenteredVertically << 0;
    QTest::newRow("none") << 0 << IndexPath{5, 0} << Position::None << 0;
}

void TestCollectionView::scrollToItems() {
    QFETCH(int, start);
    QFETCH(IndexPath, target);
    QFETCH(CollectionView::ScrollPosition, position);
    Grid grid(tenSectionsOf(200));
    grid.show();
    grid.view->scrollToY(start);

    grid.view->scrollToItems({target}, position);

    QTEST(grid.scrollValue(), "expected");
    const bool scrolled = position != CollectionView::ScrollPosition::None;
    QCOMPARE(grid.cell(target) != nullptr, scrolled);
    if (scrolled)
        QVERIFY(grid.view->viewport()->rect().contains(grid.cell(target)->geometry()));
}

void TestCollectionView::animatedScrollEndsAtTarget() {
    Grid grid(tenSectionsOf(200));
    grid.show();
    const CollectionView::ScrollAnimation animation{std::chrono::milliseconds(200),
                                                    QEasingCurve::InOutQuad};

    grid.view->scrollToItems({{1, 0}}, CollectionView::ScrollPosition::Top, animation);

    QCOMPARE(grid.scrollValue(), 0);
    QTRY_COMPARE(grid.scrollValue(), 1352);
    QVERIFY(grid.cell({1, 0}));

    // A direct scroll ends a running animation where it says.
    grid.view->scrollToY(0, animation);
    grid.view->scrollToY(700);
    QTest::qWait(300);
    QCOMPARE(grid.scrollValue(), 700);
}

void TestCollectionView::reloadDataWithFewerSectionsKeepsNothingStale() {
    Grid grid(tenSectionsOf(200));
    grid.show();
    CollectionView& view = *grid.view;
    view.selectItems({{9, 3}}, CollectionView::ScrollPosition::Top);

    view.reloadData();
    QCOMPARE(view.selectionIndexPaths(), QSet<IndexPath>({{9, 3}}));
    QVERIFY(grid.cell({9, 3})->isSelected());

    grid.counts = {4, 2};
    grid.prefetched.clear();
    view.reloadData();

    QCOMPARE(view.numberOfSections(), 2);
    QCOMPARE(view.numberOfItemsInSection(9), 0);
    QVERIFY(view.selectionIndexPaths().isEmpty());
    QCOMPARE(grid.scrollValue(), 0);
    QVERIFY(!view.item({9, 3}));
    QCOMPARE(view.indexPathsForVisibleItems(), itemsOfSection(0, 0, 3) + itemsOfSection(1, 0, 1));
    for (const IndexPath& path : view.indexPathsForVisibleItems())
        QCOMPARE(grid.cell(path)->shown, std::optional(path));
    QCOMPARE(shown<LabelCell>(view).size(), 6);
    for (const LabelCell* cell : all<LabelCell>(view))
        QVERIFY(!cell->isSelected());
    QCOMPARE(shown<LabelHeader>(view).size(), 2);
    QVERIFY(grid.prefetched.isEmpty()); // everything is in sight
}

void TestCollectionView::reloadSectionsRefreshesOnlyThoseSections() {
    Grid grid({5, 5});
    grid.show();
    CollectionView& view = *grid.view;
    LabelCell* laterCell = grid.cell({1, 0});
    const QRect laterHeader = grid.headerFrame(1);

    grid.counts[0] = 10;
    view.reloadSections({0});

    QCOMPARE(view.numberOfItemsInSection(0), 10);
    QCOMPARE(grid.cell({1, 0}), laterCell);
    QCOMPARE(laterCell->geometry(), grid.onScreen(grid.frame({1, 0})));
    QCOMPARE(grid.headerFrame(1), laterHeader.translated(0, 44));
    for (int item = 0; item < 10; ++item)
        QCOMPARE(grid.cell({0, item})->shown, std::optional(IndexPath{0, item}));

    // The number of sections changed: everything is read again.
    grid.counts = {1, 1, 1};
    view.reloadSections({0});
    QCOMPARE(view.numberOfSections(), 3);
    QVERIFY(grid.cell({2, 0}));
}

void TestCollectionView::clickSelectsAndTellsDelegate_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<IndexPath>("releasedOn");
    QTest::addColumn<QPoint>("releasePoint");
    QTest::addColumn<bool>("selects");

    const IndexPath pressed{0, 8};
    QTest::newRow("left click") << Qt::LeftButton << pressed << QPoint(20, 20) << true;
    QTest::newRow("released outside the cell")
        << Qt::LeftButton << pressed << QPoint(60, 20) << false;
    QTest::newRow("released on another cell")
        << Qt::LeftButton << IndexPath{0, 9} << QPoint(20, 20) << false;
    QTest::newRow("right click") << Qt::RightButton << pressed << QPoint(20, 20) << false;
}

void TestCollectionView::clickSelectsAndTellsDelegate() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(IndexPath, releasedOn);
    QFETCH(QPoint, releasePoint);
    QFETCH(bool, selects);
    Grid grid({20});
    grid.show();
    const IndexPath pressed{0, 8};
    grid.view->selectItems({{0, 2}}, CollectionView::ScrollPosition::None);

    QTest::mousePress(grid.cell(pressed), button, {}, QPoint(20, 20));
    QTest::mouseRelease(grid.cell(releasedOn), button, {}, releasePoint);

    if (selects) {
        QCOMPARE(grid.selections, QList<QSet<IndexPath>>{{pressed}});
        QCOMPARE(grid.view->selectionIndexPaths(), QSet<IndexPath>({pressed}));
        QVERIFY(grid.cell(pressed)->isSelected());
    } else {
        QVERIFY(grid.selections.isEmpty());
        QCOMPARE(grid.view->selectionIndexPaths(), QSet<IndexPath>({{0, 2}}));
    }
}

void TestCollectionView::boundsChangeOnScrollAndResize() {
    Grid grid(tenSectionsOf(200));
    grid.show();
    QSignalSpy spy(grid.view.get(), &CollectionView::boundsDidChange);

    grid.view->scrollToY(100);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(grid.view->visibleRect(), QRect(QPoint(0, 100), viewportSize));

    grid.view->resize(320, 200);
    QVERIFY(spy.size() >= 2);
    QCOMPARE(grid.view->visibleRect(), QRect(0, 100, 320, 200));

    // A width change lays the items out again.
    grid.view->resize(200, 200);
    QCOMPARE(grid.view->collectionViewLayout()->itemsPerRow(), 4);
    QCOMPARE(grid.cell({0, 4})->geometry(), grid.onScreen(QRect(8, 80, 40, 40)));
}

namespace {

class KeyRecorder : public QWidget {
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

} // namespace

void TestCollectionView::keysReachTheWindow() {
    Grid grid(tenSectionsOf(200));
    KeyRecorder window;
    auto* view = new CollectionView(&window);
    grid.attach(*view);
    window.resize(viewportSize);
    view->resize(viewportSize);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(view->focusPolicy(), Qt::NoFocus);
    view->setFocus();

    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Return, Qt::Key_A})
        QTest::keyClick(view, key);

    QCOMPARE(window.keys, QList<int>({Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Return, Qt::Key_A}));
    QCOMPARE(view->verticalScrollBar()->value(), 0);
}

void TestCollectionView::wheelScrolls() {
    Grid grid(tenSectionsOf(200));
    grid.show();
    QWidget* viewport = grid.view->viewport();
    // Wheel events over a cell reach the viewport: cells do not take them.
    QWheelEvent wheel(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, -120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);

    QApplication::sendEvent(viewport, &wheel);

    QVERIFY(grid.scrollValue() > 0);
    QCOMPARE(grid.cell({0, 7})->geometry(), grid.onScreen(grid.frame({0, 7})));
}

MQ_TEST_MAIN(TestCollectionView)
#include "tst_CollectionView.moc"
