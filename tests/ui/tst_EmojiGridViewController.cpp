#include "support/FixtureCatalog.h"

#include "Views/CategoryHeaderView.h"
#include "Views/EmojiCell.h"
#include "Views/EmojiGridViewController.h"
#include "Views/EmojiGridViewControllerDelegate.h"
#include "Views/SkinTonePopoverController.h"
#include "Views/SkinTonePreferences.h"

#include "Managers/RecentEmojisManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewFlowLayout.h"
#include "Platform/UI/SystemColor.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <thread>

namespace {

const QString header = CollectionView::elementKindSectionHeader;
const QString nonNative = QStringLiteral("1fae9");

const QString smileys =
    QStringLiteral("Smileys & Emotion: 1f600 1f602 1f642 1f636-200d-1f32b-fe0f 1fae9 2764-fe0f");
const QString people = QStringLiteral("People & Body: 1f44b 270c 1f44d 1f91d 1f9d1-200d-1f4bb");
const QString animals = QStringLiteral("Animals & Nature: 1f436 1f98a 1f431 1f43b-200d-2744-fe0f");

struct Selection {
    Emoji emoji;
    EmojiSelectionAction action;
};

class RecordingDelegate : public EmojiGridViewControllerDelegate {
public:
    void emojiGridViewControllerDidSelectEmoji(EmojiGridViewController*, const Emoji& emoji,
                                               EmojiSelectionAction action) override {
        selections.append({emoji, action});
    }
    void emojiGridViewControllerDidScrollToCategory(EmojiGridViewController*,
                                                    const EmojiCategory& category) override {
        scrolledTo.append(category.id);
    }

    QList<Selection> selections;
    QStringList scrolledTo;
};

// Each section as "<title>: <code points>", in display order.
QStringList sectionTable(EmojiGridViewController& grid) {
    CollectionView* view = grid.internalCollectionView();
    QStringList table;
    for (int section = 0; section < view->numberOfSections(); ++section) {
        QStringList codepoints;
        for (int item = 0; item < view->numberOfItemsInSection(section); ++item)
            codepoints.append(grid.emojiForIndexPath({section, item})->codepoint);
        table.append(grid.titleForSection(section).value_or(QStringLiteral("?")) +
                     QStringLiteral(": ") + codepoints.join(QLatin1Char(' ')));
    }
    return table;
}

// The title of the header shown at the top edge of the visible area.
QString headerAtTop(EmojiGridViewController& grid) {
    CollectionView* view = grid.internalCollectionView();
    for (int section = 0; section < view->numberOfSections(); ++section) {
        auto* shown =
            qobject_cast<CategoryHeaderView*>(view->supplementaryView(header, {section, 0}));
        if (shown && shown->geometry().top() == 0)
            return shown->title();
    }
    return {};
}

EmojiCategory category(const QString& id) {
    EmojiCategory found;
    found.id = id;
    return found;
}

QVariant resultsOf(const QList<Emoji>& results) {
    return QVariant::fromValue(results);
}

} // namespace

class TestEmojiGridViewController : public QObject {
    Q_OBJECT

    std::unique_ptr<FixtureCatalog> catalog;
    std::unique_ptr<EmojiGridViewController> grid;
    RecordingDelegate delegate;
    QList<Notification> selected;
    NotificationCenter::Token selectionObserver = 0;
    QStringList gridLog;

    // A grid on the loaded fixture, shown at the panel's width and the given height.
    EmojiGridViewController& makeGrid(int height = 312) {
        grid = std::make_unique<EmojiGridViewController>(catalog->dataManager(),
                                                         RecentEmojisManager::shared());
        grid->setDelegate(&delegate);
        grid->view()->resize(320, height);
        grid->view()->show();
        return *grid;
    }

    void addRecents(const QStringList& codepoints) {
        for (auto it = codepoints.crbegin(); it != codepoints.crend(); ++it)
            RecentEmojisManager::shared().addRecent(*it);
    }

    EmojiCell* cellAt(const IndexPath& indexPath) {
        return qobject_cast<EmojiCell*>(grid->internalCollectionView()->item(indexPath));
    }

private slots:
    void init() {
        FixtureCatalog::forgetRecents();
        SkinTonePreferences::shared().setPreferredSkinTone(SkinTone::defaultTone);
        catalog = std::make_unique<FixtureCatalog>();
        QVERIFY(catalog->load());
        delegate = RecordingDelegate();
        selected.clear();
        selectionObserver = NotificationCenter::defaultCenter().addObserver(
            EmojiGridViewController::emojiSelectedNotification, this,
            [this](const Notification& notification) { selected.append(notification); });
        gridLog.clear();
        Log::setSink([this](const QString& line) {
            if (line.startsWith(QStringLiteral("EmojiGridViewController: ")))
                gridLog.append(line);
        });
    }

    void cleanup() {
        Log::setSink({});
        NotificationCenter::defaultCenter().removeObserver(selectionObserver);
        SkinTonePopoverController::shared().dismiss();
        grid.reset();
        catalog.reset();
    }

    void sectionsFollowTheState_data() {
        QTest::addColumn<QStringList>("recents");
        QTest::addColumn<QVariant>("search");
        QTest::addColumn<QStringList>("sections");

        QTest::newRow("browsing") << QStringList() << QVariant()
                                  << QStringList{smileys, people, animals};
        QTest::newRow("browsing with recents")
            << QStringList{"1f98a", "1f600"} << QVariant()
            << QStringList{"Recent: 1f98a 1f600", smileys, people, animals};
        QTest::newRow("searching hides the recents")
            << QStringList{"1f98a"} << QVariant(QStringList{"1f431", "1f44b"})
            << QStringList{"Search Results: 1f431 1f44b"};
        QTest::newRow("searching without results")
            << QStringList{"1f98a"} << QVariant(QStringList()) << QStringList();
    }

    void sectionsFollowTheState() {
        QFETCH(QStringList, recents);
        QFETCH(QVariant, search);
        QFETCH(QStringList, sections);
        addRecents(recents);
        EmojiGridViewController& grid = makeGrid();
        if (search.isValid()) {
            QList<Emoji> results;
            for (const QString& codepoint : search.toStringList())
                results.append(catalog->emoji(codepoint));
            grid.showSearchResults(results);
        }

        QCOMPARE(sectionTable(grid), sections);
        // Every shown header carries its section's title.
        CollectionView* view = grid.internalCollectionView();
        for (int section = 0; section < view->numberOfSections(); ++section) {
            auto* shown =
                qobject_cast<CategoryHeaderView*>(view->supplementaryView(header, {section, 0}));
            QVERIFY(shown);
            QCOMPARE(shown->title(), sections[section].section(QStringLiteral(": "), 0, 0));
            QCOMPARE(shown->height(), EmojiGridViewController::headerHeight);
        }
        QVERIFY(!grid.emojiForIndexPath({static_cast<int>(sections.size()), 0}));
        QVERIFY(!grid.emojiForIndexPath({0, 99}));
    }

    void headersAreTitledInTheSecondaryLabelColour() {
        EmojiGridViewController& grid = makeGrid();
        QWidget* shown = grid.internalCollectionView()->supplementaryView(header, {0, 0});
        const QImage image = shown->grab().toImage();
        const QColor background = image.pixelColor(image.width() - 1, image.height() - 1);

        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));

        // Fully covered pixels of the title: the half-transparent text colour over the background.
        const QColor text = SystemColor::secondaryLabel();
        const double expected =
            qGray(background.rgb()) * (1 - text.alphaF()) + qGray(text.rgb()) * text.alphaF();
        QVERIFY2(std::abs(darkest - expected) <= 12,
                 qPrintable(QStringLiteral("darkest %1, expected %2").arg(darkest).arg(expected)));
    }

    void zeroResultsShowTheLabelUntilTheSearchIsCleared() {
        EmojiGridViewController& grid = makeGrid();
        CollectionView* view = grid.internalCollectionView();

        grid.showSearchResults({});

        QCOMPARE(view->numberOfSections(), 0);
        QCOMPARE(view->collectionViewLayout()->headerReferenceSize(), QSize(0, 0));
        QVERIFY(view->isHidden());
        QVERIFY(grid.noResultsLabel()->isVisible());
        QCOMPARE(grid.noResultsLabel()->text(), QStringLiteral("No results found"));

        grid.clearSearch();

        QCOMPARE(sectionTable(grid), QStringList({smileys, people, animals}));
        QCOMPARE(view->collectionViewLayout()->headerReferenceSize(), QSize(0, 28));
        QVERIFY(view->isVisible());
        QVERIFY(!grid.noResultsLabel()->isVisible());
        QCOMPARE(view->supplementaryView(header, {0, 0})->height(), 28);
    }

    void searchBarNotificationsDriveTheSearchState() {
        EmojiGridViewController& grid = makeGrid();
        NotificationCenter& center = NotificationCenter::defaultCenter();
        const QList<Emoji> results{catalog->emoji(QStringLiteral("1f436"))};

        center.post(QStringLiteral("SearchBarView.searchResultsDidChange"), nullptr,
                    {{QStringLiteral("results"), QVariant(QStringList{"1f436"})}});
        QVERIFY(!grid.isSearching());
        center.post(QStringLiteral("SearchBarView.searchResultsDidChange"), nullptr,
                    {{QStringLiteral("results"), resultsOf(results)}});
        QCOMPARE(sectionTable(grid), QStringList({"Search Results: 1f436"}));
        center.post(QStringLiteral("SearchBarView.searchCleared"));
        QVERIFY(!grid.isSearching());
        QCOMPARE(sectionTable(grid), QStringList({smileys, people, animals}));
    }

    void theRecentSectionMovesTheCategoriesDown() {
        EmojiGridViewController& grid = makeGrid(100);
        grid.scrollToCategory(category(QStringLiteral("people-body")), false);
        QCOMPARE(headerAtTop(grid), QStringLiteral("People & Body"));

        RecentEmojisManager::shared().addRecent(QStringLiteral("1f600"));

        QCOMPARE(sectionTable(grid),
                 QStringList({QStringLiteral("Recent: 1f600"), smileys, people, animals}));
        grid.scrollToCategory(category(QStringLiteral("people-body")), false);
        QCOMPARE(headerAtTop(grid), QStringLiteral("People & Body"));
        QCOMPARE(grid.currentVisibleCategoryId(), QStringLiteral("people-body"));
        QCOMPARE(gridLog.last(),
                 QStringLiteral("EmojiGridViewController: Recent emojis updated, count: 1"));

        // A change that keeps the section reloads it alone, newest first.
        RecentEmojisManager::shared().addRecent(QStringLiteral("1f44b"));
        QCOMPARE(sectionTable(grid).first(), QStringLiteral("Recent: 1f44b 1f600"));
    }

    void scrollingToACategoryIgnoresUnknownIdsAndSearches() {
        EmojiGridViewController& grid = makeGrid(100);
        CollectionView* view = grid.internalCollectionView();

        grid.scrollToCategory(category(QStringLiteral("no-such-category")), false);
        QCOMPARE(view->visibleRect().top(), 0);

        grid.showSearchResults(catalog->dataManager().manifest()->allEmojis());
        grid.scrollToCategory(category(QStringLiteral("animals-nature")), false);
        QCOMPARE(view->visibleRect().top(), 0);
    }

    // However the grid was scrolled, even while a tab's scroll is still under way, a new result
    // list and the no-results state start at the top.
    void newResultsStartAtTheTop_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("results");
        // 17 results are three rows, more than the grid shows: they could stay scrolled.
        QTest::newRow("scrolled categories") << "scrolled" << 17;
        QTest::newRow("a tab's scroll under way") << "animating" << 17;
        QTest::newRow("scrolled results") << "scrolled results" << 17;
        QTest::newRow("no results after scrolled results") << "scrolled results" << 0;
    }

    void newResultsStartAtTheTop() {
        QFETCH(QString, before);
        QFETCH(int, results);
        EmojiGridViewController& grid = makeGrid(100);
        CollectionView* view = grid.internalCollectionView();
        const QList<Emoji> all = catalog->dataManager().manifest()->allEmojis();
        if (before == QLatin1String("animating")) {
            grid.scrollToCategory(category(QStringLiteral("animals-nature")), true);
            QTest::qWait(50);
        } else {
            if (before == QLatin1String("scrolled results"))
                grid.showSearchResults(all);
            view->scrollToY(view->verticalScrollBar()->maximum());
        }
        QVERIFY(view->visibleRect().top() > 0);

        grid.showSearchResults(all.mid(0, results));
        QCOMPARE(view->visibleRect().top(), 0);
        QTest::qWait(int(EmojiGridViewController::scrollToCategoryDuration.count()));
        QCOMPARE(view->visibleRect().top(), 0);
        if (results > 0)
            QCOMPARE(headerAtTop(grid), QStringLiteral("Search Results"));
    }

    // A selection or an open skin-tone selector belongs to an emoji of the old contents.
    void newContentsDropTheSelectionAndTheSelector_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("results") << "results";
        QTest::newRow("search cleared") << "cleared";
        QTest::newRow("catalogue reloaded") << "reloaded";
    }

    void newContentsDropTheSelectionAndTheSelector() {
        QFETCH(QString, change);
        EmojiGridViewController& grid = makeGrid();
        CollectionView* view = grid.internalCollectionView();
        const QList<Emoji> all = catalog->dataManager().manifest()->allEmojis();
        // The waving hand, which has skin tones: first of People & Body, seventh of the catalogue.
        IndexPath waving{1, 0};
        if (change == QLatin1String("cleared")) {
            grid.showSearchResults(all);
            waving = {0, 6};
        }
        view->selectItems({waving}, CollectionView::ScrollPosition::None);
        SkinTonePopoverController::shared().show(*grid.emojiForIndexPath(waving), cellAt(waving),
                                                 Popover::Edge::Top);
        QVERIFY(SkinTonePopoverController::shared().popover());

        if (change == QLatin1String("results"))
            grid.showSearchResults(all.mid(0, 2));
        else if (change == QLatin1String("cleared"))
            grid.clearSearch();
        else
            grid.reloadData();

        QVERIFY(view->selectionIndexPaths().isEmpty());
        QTRY_VERIFY(!SkinTonePopoverController::shared().popover());
    }

    void theDelegateLearnsTheCategoryAtTheTop() {
        addRecents({QStringLiteral("1f600")});
        EmojiGridViewController& grid = makeGrid(100);
        CollectionView* view = grid.internalCollectionView();
        const auto headerTop = [view](int section) {
            return view->layoutAttributesForSupplementaryElement(header, {section, 0})->frame.top();
        };

        view->scrollToY(1);
        QCOMPARE(grid.currentVisibleCategoryId(), QStringLiteral("recent"));
        QVERIFY(delegate.scrolledTo.isEmpty());

        // A header within 50 points below the top edge already counts.
        view->scrollToY(headerTop(1) - 50);
        view->scrollToY(headerTop(1) - 49);
        view->scrollToY(headerTop(2));
        view->scrollToY(headerTop(2) + 10);
        view->scrollToY(0);
        QCOMPARE(grid.currentVisibleCategoryId(), QStringLiteral("recent"));
        view->scrollToY(headerTop(1));
        QCOMPARE(delegate.scrolledTo,
                 QStringList({"smileys-emotion", "people-body", "smileys-emotion"}));
    }

    void clearingASearchTellsTheDelegateAgain() {
        EmojiGridViewController& grid = makeGrid(100);
        CollectionView* view = grid.internalCollectionView();
        QCOMPARE(delegate.scrolledTo, QStringList({"smileys-emotion"}));

        grid.showSearchResults(catalog->dataManager().manifest()->allEmojis());
        view->scrollToY(view->verticalScrollBar()->maximum());
        view->scrollToY(0);
        QCOMPARE(delegate.scrolledTo.size(), 1);
        grid.clearSearch();

        QVERIFY(!grid.currentVisibleCategoryId());
        QTRY_COMPARE(delegate.scrolledTo, QStringList({"smileys-emotion", "smileys-emotion"}));
        QCOMPARE(grid.currentVisibleCategoryId(), QStringLiteral("smileys-emotion"));
    }

    void aSelectionIsAnnouncedOnceAndLeavesNothingSelected_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<EmojiSelectionAction>("action");

        QTest::newRow("click") << "click" << Qt::KeyboardModifiers()
                               << EmojiSelectionAction(EmojiSelectionAction::type);
        QTest::newRow("Alt-click") << "click" << Qt::KeyboardModifiers(Qt::AltModifier)
                                   << EmojiSelectionAction(EmojiSelectionAction::copy);
        QTest::newRow("Shift-click") << "click" << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                     << EmojiSelectionAction(EmojiSelectionAction::type);
        QTest::newRow("Return") << "return" << Qt::KeyboardModifiers()
                                << EmojiSelectionAction(EmojiSelectionAction::type);
    }

    void aSelectionIsAnnouncedOnceAndLeavesNothingSelected() {
        QFETCH(QString, how);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(EmojiSelectionAction, action);
        SkinTonePreferences::shared().setPreferredSkinTone(SkinTone::dark);
        EmojiGridViewController& grid = makeGrid();
        CollectionView* view = grid.internalCollectionView();
        const IndexPath wave{1, 0};

        if (how == "click") {
            QTest::mouseClick(cellAt(wave), Qt::LeftButton, modifiers);
        } else {
            // What the keyboard navigation does for Return.
            view->selectItems({wave}, CollectionView::ScrollPosition::None);
            view->delegate()->didSelectItemsAt(view, view->selectionIndexPaths());
        }

        QCOMPARE(selected.size(), 1);
        const Notification& notification = selected.first();
        QCOMPARE(notification.object, static_cast<const void*>(&grid));
        const Emoji emoji = notification.userInfo.value(QStringLiteral("emoji")).value<Emoji>();
        QCOMPARE(emoji.codepoint, QStringLiteral("1f44b"));
        // As stored in the grid: the preferred tone is applied by whoever acts on it.
        QCOMPARE(emoji.character, QStringLiteral("👋"));
        QCOMPARE(
            notification.userInfo.value(QStringLiteral("action")).value<EmojiSelectionAction>(),
            action);
        QCOMPARE(delegate.selections.size(), 1);
        QCOMPARE(delegate.selections.first().action, action);
        QVERIFY(view->selectionIndexPaths().isEmpty());
        QVERIFY(!cellAt(wave)->isSelected());
    }

    void aChosenCellFlashes() {
        EmojiGridViewController& grid = makeGrid();
        EmojiCell* cell = cellAt({0, 0});

        grid.internalCollectionView()->delegate()->didSelectItemsAt(grid.internalCollectionView(),
                                                                    {{0, 0}});

        QCOMPARE(cell->presentedBackgroundColor(),
                 SystemColor::accent(EmojiGridViewController::selectionFeedbackAlpha));
        QTest::qWait(100);
        const QColor midway = cell->presentedBackgroundColor();
        QVERIFY(midway.alphaF() > 0 && midway.alphaF() < 0.4);
        QTRY_COMPARE(cell->presentedBackgroundColor(), cell->backgroundColor());
    }

    void aLongPressOpensTheSelectorInsteadOfChoosing() {
        makeGrid();
        EmojiCell* cell = cellAt({1, 0});
        const QPoint centre = cell->rect().center();

        QTest::mousePress(cell, Qt::LeftButton, {}, centre);
        QTest::qWait(int(EmojiCell::longPressDuration.count()) + 100);
        QTest::mouseRelease(cell, Qt::LeftButton, {}, centre);

        QVERIFY(SkinTonePopoverController::shared().popover());
        QVERIFY(selected.isEmpty());
    }

    void aPreferredToneChangeReconfiguresTheCells() {
        makeGrid();
        QCOMPARE(cellAt({1, 0})->labelText(), QStringLiteral("👋"));

        SkinTonePreferences::shared().setPreferredSkinTone(SkinTone::medium);

        QCOMPARE(cellAt({1, 0})->labelText(), QStringLiteral("👋🏽"));
        QCOMPARE(cellAt({1, 0})->objectName(), QStringLiteral("👋"));
        QCOMPARE(cellAt({0, 0})->labelText(), QStringLiteral("😀"));
    }

    void prefetchingStartsOneDownloadPerCodepoint() {
        const QString route = FixtureCatalog::imageRoute(nonNative);
        catalog->server().route(
            route, FixtureCatalog::response(200, FixtureCatalog::imageBytes(nonNative), 300));
        // Created before its manifest loads and never shown, the grid has no cells and no
        // prefetch band: only the calls below ask for images.
        QTemporaryDir cache;
        EmojiDataManager manager(
            EmojiDataManager::Environment{catalog->server().baseUrl(), cache.path()});
        EmojiGridViewController grid(manager, RecentEmojisManager::shared());
        CollectionView* view = grid.internalCollectionView();
        view->setPrefetchDataSource(nullptr);
        QVERIFY(FixtureCatalog::fetch(manager));
        grid.reloadData();
        QVERIFY(view->indexPathsForVisibleItems().isEmpty());
        const IndexPath bags{0, 4};
        const IndexPath grinning{0, 0};
        QCOMPARE(grid.emojiForIndexPath(bags)->codepoint, nonNative);

        grid.prefetchItemsAt(view, {grinning, bags});
        grid.prefetchItemsAt(view, {bags});
        QTRY_COMPARE(catalog->server().requestCount(route), 1);

        // A cancelled task is forgotten: the next prefetch starts another.
        grid.cancelPrefetchingForItemsAt(view, {bags});
        grid.prefetchItemsAt(view, {bags});
        QTRY_COMPARE(catalog->server().requestCount(route), 2);

        // Once the image is on disk, prefetching has nothing left to do.
        QTRY_VERIFY(QFile::exists(*manager.cachedImagePath(nonNative)));
        QTest::qWait(350);
        grid.prefetchItemsAt(view, {bags});
        QTest::qWait(50);
        QCOMPARE(catalog->server().requestCount(route), 2);
    }

    void theLogTellsWhatWasLoaded() {
        {
            EmojiDataManager empty(EmojiDataManager::Environment{catalog->server().baseUrl(), {}});
            EmojiGridViewController unloaded(empty, RecentEmojisManager::shared());
            QCOMPARE(gridLog, QStringList({"EmojiGridViewController: No manifest available"}));
            QCOMPARE(unloaded.internalCollectionView()->numberOfSections(), 0);
        }

        gridLog.clear();
        addRecents({QStringLiteral("1f600"), QStringLiteral("1f431")});
        makeGrid();
        RecentEmojisManager::shared().addRecent(QStringLiteral("1f436"));
        QCOMPARE(gridLog, QStringList({
                              "EmojiGridViewController: Loaded 3 categories",
                              "EmojiGridViewController: Loaded 15 total emojis",
                              "EmojiGridViewController: Loaded 2 recent emojis",
                              "EmojiGridViewController: Loaded 3 recent emojis",
                              "EmojiGridViewController: Recent emojis updated, count: 3",
                          }));
    }

    void operationsFromOtherThreadsRunOnTheMainThread() {
        EmojiGridViewController& grid = makeGrid();
        const QList<Emoji> results{catalog->emoji(QStringLiteral("1f436"))};

        std::thread([&grid, results] { grid.showSearchResults(results); }).join();
        QVERIFY(!grid.isSearching());
        QTRY_COMPARE(sectionTable(grid), QStringList({"Search Results: 1f436"}));

        std::thread([] {
            NotificationCenter::defaultCenter().post(QStringLiteral("SearchBarView.searchCleared"));
        }).join();
        QVERIFY(grid.isSearching());
        QTRY_VERIFY(!grid.isSearching());
    }
};

MQ_TEST_MAIN(TestEmojiGridViewController)
#include "tst_EmojiGridViewController.moc"
