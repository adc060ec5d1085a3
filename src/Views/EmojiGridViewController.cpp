#include "EmojiGridViewController.h"

#include "Views/CategoryHeaderView.h"
#include "Views/EmojiCell.h"
#include "Views/EmojiGridViewControllerDelegate.h"
#include "Views/SearchBarView.h"
#include "Views/SkinTonePopoverController.h"
#include "Views/SkinTonePreferences.h"

#include "Managers/EmojiRenderer.h"
#include "Platform/Desktop/FontPoints.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewFlowLayout.h"
#include "Platform/UI/MediaTimingFunction.h"
#include "Platform/UI/SystemColor.h"

#include <QGridLayout>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

const QString searchResultsTitle = QStringLiteral("Search Results");
const QString recentTitle = QStringLiteral("Recent");
constexpr double noResultsPointSize = 14;

void log(const QString& text) {
    Log::line(QStringLiteral("EmojiGridViewController: ") + text);
}

} // namespace

const QString EmojiGridViewController::emojiSelectedNotification =
    QStringLiteral("EmojiGridViewControllerEmojiSelected");
const QString EmojiGridViewController::cellIdentifier = QStringLiteral("EmojiCell");
const QString EmojiGridViewController::headerIdentifier = QStringLiteral("CategoryHeader");
const QString EmojiGridViewController::recentSectionId = QStringLiteral("recent");

EmojiGridViewController::EmojiGridViewController(EmojiDataManager& dataManager,
                                                 RecentEmojisManager& recentEmojisManager,
                                                 QObject* parent)
    : QObject(parent)
    , emojiDataManager(dataManager)
    , recentEmojisManager(recentEmojisManager)
    , rootView(new QWidget)
    , collectionView(new CollectionView(rootView)) {
    setupCollectionView();
    setupNoResultsLabel();
    setupNotificationObservers();
    loadEmojiData();
}

EmojiGridViewController::~EmojiGridViewController() {
    for (const NotificationCenter::Token token : observerTokens)
        NotificationCenter::defaultCenter().removeObserver(token);
    for (const auto& task : std::as_const(activePrefetchTasks))
        task->cancel();
    delete rootView;
}

// Setup ----------------------------------------------------------------------------------------

void EmojiGridViewController::setupCollectionView() {
    CollectionViewFlowLayout* layout = collectionView->collectionViewLayout();
    layout->setItemSize({itemSide, itemSide});
    layout->setMinimumInteritemSpacing(itemSpacing);
    layout->setMinimumLineSpacing(itemSpacing);
    layout->setSectionInset({sectionInset, sectionInset, sectionInset, sectionInset});
    layout->setHeaderReferenceSize({0, headerHeight});

    EmojiDataManager* dataManager = &emojiDataManager;
    collectionView->registerItem([dataManager] { return new EmojiCell(*dataManager); },
                                 cellIdentifier);
    collectionView->registerSupplementaryView<CategoryHeaderView>(
        CollectionView::elementKindSectionHeader, headerIdentifier);
    collectionView->setDataSource(this);
    collectionView->setDelegate(this);
    collectionView->setPrefetchDataSource(this);
    collectionView->setObjectName(QStringLiteral("emojiGrid"));
    connect(collectionView, &CollectionView::boundsDidChange, this,
            &EmojiGridViewController::handleScrollViewDidScroll);

    auto* grid = new QGridLayout(rootView);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(collectionView, 0, 0);
}

void EmojiGridViewController::setupNoResultsLabel() {
    noResults = new QLabel(QStringLiteral("No results found"), rootView);
    QFont font = FontPoints::systemFont(noResultsPointSize);
    font.setWeight(QFont::Medium);
    noResults->setFont(font);
    QPalette palette = noResults->palette();
    palette.setColor(QPalette::WindowText, SystemColor::secondaryLabel());
    noResults->setPalette(palette);
    noResults->setAlignment(Qt::AlignCenter);
    noResults->hide();
    static_cast<QGridLayout*>(rootView->layout())->addWidget(noResults, 0, 0, Qt::AlignCenter);
}

void EmojiGridViewController::setupNotificationObservers() {
    observe(SearchBarView::searchResultsDidChangeNotification,
            [this](const Notification& notification) { handleSearchResultsChanged(notification); });
    observe(SearchBarView::searchClearedNotification,
            [this](const Notification&) { clearSearch(); });
    observe(RecentEmojisManager::recentsChangedNotification,
            [this](const Notification&) { handleRecentsChanged(); });
    observe(SkinTonePreferences::preferredSkinToneDidChangeNotification,
            [this](const Notification&) { handleSkinTonePreferenceChanged(); });
}

void EmojiGridViewController::observe(const QString& name, NotificationCenter::Handler handler) {
    observerTokens.push_back(
        NotificationCenter::defaultCenter().addObserver(name, this, std::move(handler)));
}

// Notifications may be posted on any thread; the grid's state is the main thread's.
bool EmojiGridViewController::runsLaterOnMainThread(Operation operation) {
    if (Dispatch::isMainThread())
        return false;
    const QPointer<EmojiGridViewController> controller(this);
    Dispatch::mainAsync([controller, operation = std::move(operation)] {
        if (controller)
            operation(*controller);
    });
    return true;
}

// Loading --------------------------------------------------------------------------------------

void EmojiGridViewController::reloadData() {
    if (runsLaterOnMainThread([](EmojiGridViewController& grid) { grid.reloadData(); }))
        return;
    loadEmojiData();
}

void EmojiGridViewController::loadEmojiData() {
    const std::optional<Manifest>& manifest = emojiDataManager.manifest();
    if (!manifest) {
        log(QStringLiteral("No manifest available"));
        return;
    }
    categories_ = emojiDataManager.displayCategories();
    log(QStringLiteral("Loaded %1 categories").arg(categories_.size()));
    qsizetype total = 0;
    for (const EmojiCategory& category : std::as_const(categories_)) {
        const QList<Emoji> emojis = manifest->emojis(category);
        emojisByCategory.insert(category.id, emojis);
        total += emojis.size();
    }
    log(QStringLiteral("Loaded %1 total emojis").arg(total));
    loadRecentEmojis();
    contentsWillChange();
    collectionView->reloadData();
    prerenderEmojis();
}

// The cells draw their emoji from the renderer's cache; filling it in the background keeps the
// first scroll through the catalogue from drawing rows of new emoji during its frames.
void EmojiGridViewController::prerenderEmojis() const {
    const SkinTonePreferences& preferences = SkinTonePreferences::shared();
    QStringList texts;
    for (const EmojiCategory& category : categories_)
        for (const Emoji& emoji : emojisByCategory.value(category.id))
            texts.append(preferences.preferredForm(emoji, emojiDataManager).character);
    EmojiRenderer::shared().prerender(texts, EmojiCell::emojiPointSize);
}

void EmojiGridViewController::loadRecentEmojis() {
    recentEmojis_ = recentEmojisManager.recentEmojis();
    log(QStringLiteral("Loaded %1 recent emojis").arg(recentEmojis_.size()));
}

// Only a Recent section that comes or goes moves the other sections.
void EmojiGridViewController::handleRecentsChanged() {
    if (runsLaterOnMainThread([](EmojiGridViewController& grid) { grid.handleRecentsChanged(); }))
        return;
    const qsizetype oldCount = recentEmojis_.size();
    loadRecentEmojis();
    const qsizetype newCount = recentEmojis_.size();
    if (!searching) {
        if (oldCount > 0 && newCount > 0)
            collectionView->reloadSections({0});
        else if ((oldCount > 0) != (newCount > 0))
            collectionView->reloadData();
    }
    log(QStringLiteral("Recent emojis updated, count: %1").arg(newCount));
}

void EmojiGridViewController::handleSkinTonePreferenceChanged() {
    if (runsLaterOnMainThread(
            [](EmojiGridViewController& grid) { grid.handleSkinTonePreferenceChanged(); }))
        return;
    collectionView->reloadData();
    prerenderEmojis();
}

void EmojiGridViewController::handleSearchResultsChanged(const Notification& notification) {
    const QVariant results = notification.userInfo.value(SearchBarView::resultsKey);
    if (results.metaType() == QMetaType::fromType<QList<Emoji>>())
        showSearchResults(results.value<QList<Emoji>>());
}

void EmojiGridViewController::handleScrollViewDidScroll() {
    if (!searching)
        updateVisibleCategory();
}

// Sections -------------------------------------------------------------------------------------

bool EmojiGridViewController::showsRecentSection() const {
    return !searching && !recentEmojis_.isEmpty();
}

bool EmojiGridViewController::showsNoResults() const {
    return searching && searchResults_.isEmpty();
}

std::optional<qsizetype> EmojiGridViewController::categoryIndex(int section) const {
    const qsizetype index = section - (showsRecentSection() ? 1 : 0);
    if (searching || index < 0 || index >= categories_.size())
        return std::nullopt;
    return index;
}

const QList<Emoji>* EmojiGridViewController::itemsInSection(int section) const {
    if (searching)
        return section == 0 && !searchResults_.isEmpty() ? &searchResults_ : nullptr;
    if (showsRecentSection() && section == 0)
        return &recentEmojis_;
    const std::optional<qsizetype> index = categoryIndex(section);
    if (!index)
        return nullptr;
    const auto found = emojisByCategory.constFind(categories_[*index].id);
    return found != emojisByCategory.constEnd() ? &*found : nullptr;
}

std::optional<Emoji> EmojiGridViewController::emojiForIndexPath(const IndexPath& indexPath) const {
    const QList<Emoji>* items = itemsInSection(indexPath.section);
    if (!items || indexPath.item < 0 || indexPath.item >= items->size())
        return std::nullopt;
    return items->at(indexPath.item);
}

std::optional<QString> EmojiGridViewController::titleForSection(int section) const {
    if (searching)
        return searchResultsTitle;
    if (showsRecentSection() && section == 0)
        return recentTitle;
    if (const std::optional<qsizetype> index = categoryIndex(section))
        return categories_[*index].name;
    return std::nullopt;
}

// Data source and delegate ---------------------------------------------------------------------

int EmojiGridViewController::numberOfSections(CollectionView*) {
    if (searching)
        return searchResults_.isEmpty() ? 0 : 1;
    return static_cast<int>(categories_.size()) + (showsRecentSection() ? 1 : 0);
}

int EmojiGridViewController::numberOfItemsInSection(CollectionView*, int section) {
    const QList<Emoji>* items = itemsInSection(section);
    return items ? static_cast<int>(items->size()) : 0;
}

CollectionViewItem*
EmojiGridViewController::itemForRepresentedObjectAt(CollectionView* view,
                                                    const IndexPath& indexPath) {
    CollectionViewItem* item = view->makeItem(cellIdentifier, indexPath);
    auto* cell = qobject_cast<EmojiCell*>(item);
    if (const std::optional<Emoji> emoji = emojiForIndexPath(indexPath); cell && emoji)
        cell->configure(*emoji);
    return item;
}

CollectionViewReusableView* EmojiGridViewController::viewForSupplementaryElementOfKind(
    CollectionView* view, const QString& kind, const IndexPath& indexPath) {
    if (kind != CollectionView::elementKindSectionHeader)
        return nullptr;
    CollectionViewReusableView* header =
        view->makeSupplementaryView(kind, headerIdentifier, indexPath);
    auto* categoryHeader = qobject_cast<CategoryHeaderView*>(header);
    if (const std::optional<QString> title = titleForSection(indexPath.section);
        categoryHeader && title)
        categoryHeader->configure(*title);
    return header;
}

std::optional<QSize> EmojiGridViewController::referenceSizeForHeaderInSection(CollectionView* view,
                                                                              int) {
    if (showsNoResults())
        return QSize(0, 0);
    return QSize(view->width(), headerHeight);
}

void EmojiGridViewController::didSelectItemsAt(CollectionView* view,
                                               const QSet<IndexPath>& indexPaths) {
    if (indexPaths.isEmpty())
        return;
    const IndexPath indexPath = *std::min_element(indexPaths.begin(), indexPaths.end());
    if (const std::optional<Emoji> emoji = emojiForIndexPath(indexPath)) {
        const EmojiSelectionAction action = EmojiSelectionAction::forCurrentEvent();
        if (auto* cell = qobject_cast<EmojiCell*>(view->item(indexPath)))
            showSelectionFeedback(cell);
        if (gridDelegate)
            gridDelegate->emojiGridViewControllerDidSelectEmoji(this, *emoji, action);
        NotificationCenter::defaultCenter().post(
            emojiSelectedNotification, this,
            {{QStringLiteral("emoji"), QVariant::fromValue(*emoji)},
             {QStringLiteral("action"), QVariant::fromValue(action)}});
    }
    // An item never stays selected after it was chosen.
    view->deselectItems(indexPaths);
}

void EmojiGridViewController::showSelectionFeedback(EmojiCell* cell) {
    cell->flashBackground(SystemColor::accent(selectionFeedbackAlpha), selectionFeedbackDuration);
}

// Prefetching ----------------------------------------------------------------------------------

// Warms the disk cache for emoji the font cannot draw, one download per code point at a time.
void EmojiGridViewController::prefetchItemsAt(CollectionView*, const QList<IndexPath>& indexPaths) {
    for (const IndexPath& indexPath : indexPaths) {
        const std::optional<Emoji> emoji = emojiForIndexPath(indexPath);
        if (!emoji || emojiDataManager.isEmojiNativelySupported(*emoji) ||
            activePrefetchTasks.contains(emoji->codepoint) ||
            emojiDataManager.cachedImagePathIfExists(*emoji))
            continue;
        startPrefetch(emoji->codepoint);
    }
}

void EmojiGridViewController::startPrefetch(const QString& codepoint) {
    const QPointer<EmojiGridViewController> controller(this);
    activePrefetchTasks.insert(
        codepoint, ImageLoadTask::start(emojiDataManager, codepoint,
                                        [controller, codepoint](const ImageLoadTask&,
                                                                const ImageLoadTask::Outcome&) {
                                            // Failures are the cell's to report when it shows
                                            // the emoji.
                                            if (controller)
                                                controller->activePrefetchTasks.remove(codepoint);
                                        }));
}

void EmojiGridViewController::cancelPrefetchingForItemsAt(CollectionView*,
                                                          const QList<IndexPath>& indexPaths) {
    for (const IndexPath& indexPath : indexPaths) {
        const std::optional<Emoji> emoji = emojiForIndexPath(indexPath);
        if (!emoji)
            continue;
        if (const std::shared_ptr<ImageLoadTask> task = activePrefetchTasks.take(emoji->codepoint))
            task->cancel();
    }
}

// Search state ---------------------------------------------------------------------------------

void EmojiGridViewController::showSearchResults(const QList<Emoji>& results) {
    if (runsLaterOnMainThread(
            [results](EmojiGridViewController& grid) { grid.showSearchResults(results); }))
        return;
    searchResults_ = results;
    searching = true;
    updateSearchState();
    // Wherever the last list was scrolled to, a new one starts with its best row.
    collectionView->scrollToY(0);
}

void EmojiGridViewController::clearSearch() {
    if (runsLaterOnMainThread([](EmojiGridViewController& grid) { grid.clearSearch(); }))
        return;
    searchResults_.clear();
    searching = false;
    updateSearchState();
    visibleCategoryId.reset();
    // Once the grid has its sections back, the tab bar learns where it stands again.
    const QPointer<EmojiGridViewController> controller(this);
    Dispatch::mainAsync([controller] {
        if (controller && !controller->searching)
            controller->updateVisibleCategory();
    });
}

void EmojiGridViewController::updateSearchState() {
    contentsWillChange();
    const bool empty = showsNoResults();
    collectionView->collectionViewLayout()->setHeaderReferenceSize({0, empty ? 0 : headerHeight});
    noResults->setVisible(empty);
    collectionView->setHidden(empty);
    collectionView->reloadData();
}

// The selection and an open skin-tone selector belong to emoji that are about to go: acting
// on them afterwards would choose an emoji the user no longer sees.
void EmojiGridViewController::contentsWillChange() {
    collectionView->deselectAll();
    SkinTonePopoverController::shared().dismiss();
}

// Visible category -----------------------------------------------------------------------------

void EmojiGridViewController::updateVisibleCategory() {
    if (categories_.isEmpty())
        return;
    const bool recentShown = !recentEmojis_.isEmpty();
    const int sectionCount = static_cast<int>(categories_.size()) + (recentShown ? 1 : 0);
    const int best = sectionAtTopOfVisibleArea(sectionCount);
    if (recentShown && best == 0) {
        visibleCategoryId = recentSectionId;
        return;
    }
    const qsizetype index = best - (recentShown ? 1 : 0);
    if (index >= categories_.size())
        return;
    const EmojiCategory& category = categories_[index];
    if (visibleCategoryId == category.id)
        return;
    visibleCategoryId = category.id;
    if (gridDelegate)
        gridDelegate->emojiGridViewControllerDidScrollToCategory(this, category);
}

// The last section whose header starts no lower than the threshold below the top of the visible
// area; the first section while none does.
int EmojiGridViewController::sectionAtTopOfVisibleArea(int sectionCount) const {
    const int threshold = collectionView->visibleRect().top() + visibleCategoryThreshold;
    int best = 0;
    int bestY = std::numeric_limits<int>::max();
    for (int section = 0; section < sectionCount; ++section) {
        const auto attributes = collectionView->layoutAttributesForSupplementaryElement(
            CollectionView::elementKindSectionHeader, {section, 0});
        if (!attributes)
            continue;
        const int y = attributes->frame.top();
        const bool take = y <= threshold ? (y > bestY || best == 0) : (best == 0 && y < bestY);
        if (take) {
            best = section;
            bestY = y;
        }
    }
    return best;
}

// Scrolling ------------------------------------------------------------------------------------

void EmojiGridViewController::scrollToTop(bool animated) {
    if (runsLaterOnMainThread(
            [animated](EmojiGridViewController& grid) { grid.scrollToTop(animated); }))
        return;
    std::optional<CollectionView::ScrollAnimation> animation;
    if (animated)
        animation =
            CollectionView::ScrollAnimation{scrollToTopDuration, MediaTimingFunction::easeOut()};
    collectionView->scrollToY(0, animation);
}

void EmojiGridViewController::scrollToCategory(const EmojiCategory& category, bool animated) {
    if (runsLaterOnMainThread([category, animated](EmojiGridViewController& grid) {
            grid.scrollToCategory(category, animated);
        }))
        return;
    if (searching)
        return;
    const auto found = std::find_if(
        categories_.cbegin(), categories_.cend(),
        [&category](const EmojiCategory& candidate) { return candidate.id == category.id; });
    if (found == categories_.cend())
        return;
    const int section =
        static_cast<int>(found - categories_.cbegin()) + (showsRecentSection() ? 1 : 0);
    std::optional<CollectionView::ScrollAnimation> animation;
    if (animated)
        animation = CollectionView::ScrollAnimation{scrollToCategoryDuration,
                                                    MediaTimingFunction::easeInEaseOut()};
    if (const auto header = collectionView->layoutAttributesForSupplementaryElement(
            CollectionView::elementKindSectionHeader, {section, 0}))
        collectionView->scrollToY(header->frame.top(), animation);
    else
        collectionView->scrollToItems({{section, 0}}, CollectionView::ScrollPosition::Top,
                                      animation);
    visibleCategoryId = category.id;
}
