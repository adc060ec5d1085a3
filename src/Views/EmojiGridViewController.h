#pragma once

#include "Views/EmojiSelectionAction.h"
#include "Views/ImageLoadTask.h"

#include "Managers/EmojiDataManager.h"
#include "Managers/RecentEmojisManager.h"
#include "Models/Emoji.h"
#include "Models/EmojiCategory.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/CollectionViewDataSource.h"
#include "Platform/UI/CollectionViewDelegate.h"
#include "Platform/UI/CollectionViewPrefetchDataSource.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CollectionView;
class EmojiCell;
class EmojiGridViewControllerDelegate;
class QLabel;
class QWidget;

// The scrolling emoji grid of the picker: a "Recent" section when there are recent emoji, then
// one section per category, or one "Search Results" section while a search is shown. A chosen
// emoji is announced with emojiSelectedNotification; the category at the top of the visible area
// is reported to the delegate as the grid scrolls.
//
// Bound to the main thread: the public operations called from another thread run later on the
// main thread, and not at all once the controller is gone.
class EmojiGridViewController : public QObject,
                                public CollectionViewDataSource,
                                public CollectionViewDelegate,
                                public CollectionViewPrefetchDataSource {
    Q_OBJECT
public:
    static const QString emojiSelectedNotification;
    static const QString cellIdentifier;
    static const QString headerIdentifier;
    // The id the Recent section goes by in currentVisibleCategoryId.
    static const QString recentSectionId;

    static constexpr int itemSide = 40;
    static constexpr int itemSpacing = 4;
    static constexpr int sectionInset = 8;
    static constexpr int headerHeight = 28;
    // A header this far below the top of the visible area already counts as the top section.
    static constexpr int visibleCategoryThreshold = 50;
    static constexpr double selectionFeedbackAlpha = 0.4;
    static constexpr std::chrono::milliseconds selectionFeedbackDuration{200};
    static constexpr std::chrono::milliseconds scrollToTopDuration{200};
    static constexpr std::chrono::milliseconds scrollToCategoryDuration{300};

    explicit EmojiGridViewController(
        EmojiDataManager& dataManager = EmojiDataManager::shared(),
        RecentEmojisManager& recentEmojisManager = RecentEmojisManager::shared(),
        QObject* parent = nullptr);
    ~EmojiGridViewController() override;

    // The view the picker places in its panel; the controller deletes it unless its new parent
    // has done so first.
    QWidget* view() const { return rootView; }
    // The grid itself, which the keyboard navigation drives directly.
    CollectionView* internalCollectionView() const { return collectionView; }
    QLabel* noResultsLabel() const { return noResults; }

    // Not owned: the delegate outlives the controller, or clears itself with setDelegate(nullptr).
    void setDelegate(EmojiGridViewControllerDelegate* newDelegate) { gridDelegate = newDelegate; }
    EmojiGridViewControllerDelegate* delegate() const { return gridDelegate; }

    // Reads the manifest and the recent emoji again and redraws the grid.
    void reloadData();
    void showSearchResults(const QList<Emoji>& results);
    void clearSearch();
    void scrollToTop(bool animated);
    // Puts the category's header at the top; does nothing while searching or for a category the
    // manifest does not have.
    void scrollToCategory(const EmojiCategory& category, bool animated);

    bool isSearching() const { return searching; }
    const QList<EmojiCategory>& categories() const { return categories_; }
    const QList<Emoji>& recentEmojis() const { return recentEmojis_; }
    const QList<Emoji>& searchResults() const { return searchResults_; }
    const std::optional<QString>& currentVisibleCategoryId() const { return visibleCategoryId; }
    std::optional<Emoji> emojiForIndexPath(const IndexPath& indexPath) const;
    // The section's header title; none for a section beyond the categories.
    std::optional<QString> titleForSection(int section) const;

    int numberOfSections(CollectionView* collectionView) override;
    int numberOfItemsInSection(CollectionView* collectionView, int section) override;
    CollectionViewItem* itemForRepresentedObjectAt(CollectionView* collectionView,
                                                   const IndexPath& indexPath) override;
    CollectionViewReusableView*
    viewForSupplementaryElementOfKind(CollectionView* collectionView, const QString& kind,
                                      const IndexPath& indexPath) override;
    std::optional<QSize> referenceSizeForHeaderInSection(CollectionView* collectionView,
                                                         int section) override;
    // A click, or Return from the keyboard navigation, on an item.
    void didSelectItemsAt(CollectionView* collectionView,
                          const QSet<IndexPath>& indexPaths) override;
    void prefetchItemsAt(CollectionView* collectionView,
                         const QList<IndexPath>& indexPaths) override;
    void cancelPrefetchingForItemsAt(CollectionView* collectionView,
                                     const QList<IndexPath>& indexPaths) override;

private:
    using Operation = std::function<void(EmojiGridViewController& controller)>;

    void setupCollectionView();
    void setupNoResultsLabel();
    void setupNotificationObservers();
    void observe(const QString& name, NotificationCenter::Handler handler);

    bool runsLaterOnMainThread(Operation operation);

    void loadEmojiData();
    void loadRecentEmojis();
    void prerenderEmojis() const;
    void handleSearchResultsChanged(const Notification& notification);
    void handleRecentsChanged();
    void handleSkinTonePreferenceChanged();
    void handleScrollViewDidScroll();

    bool showsRecentSection() const;
    bool showsNoResults() const;
    std::optional<qsizetype> categoryIndex(int section) const;
    const QList<Emoji>* itemsInSection(int section) const;

    void updateSearchState();
    void contentsWillChange();
    void updateVisibleCategory();
    int sectionAtTopOfVisibleArea(int sectionCount) const;

    void showSelectionFeedback(EmojiCell* cell);
    void startPrefetch(const QString& codepoint);

    EmojiDataManager& emojiDataManager;
    RecentEmojisManager& recentEmojisManager;

    QPointer<QWidget> rootView;
    CollectionView* collectionView;
    QLabel* noResults = nullptr;

    QList<EmojiCategory> categories_;
    QHash<QString, QList<Emoji>> emojisByCategory;
    QList<Emoji> recentEmojis_;
    bool searching = false;
    QList<Emoji> searchResults_;
    EmojiGridViewControllerDelegate* gridDelegate = nullptr;
    std::optional<QString> visibleCategoryId;
    QHash<QString, std::shared_ptr<ImageLoadTask>> activePrefetchTasks;
    std::vector<NotificationCenter::Token> observerTokens;
};
