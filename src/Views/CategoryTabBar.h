#pragma once

#include "Models/EmojiCategory.h"

#include <QHash>
#include <QList>
#include <QPropertyAnimation>
#include <QWidget>

#include <optional>

class CategoryButton;
class CategoryTabBarDelegate;
class QHBoxLayout;
class QScrollArea;
class QWheelEvent;

// The strip of category tabs along the bottom of the picker, one tab per category in catalogue
// order. It scrolls sideways without a visible scroller when the tabs do not fit, and keeps the
// highlighted tab in view.
class CategoryTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 36;

    explicit CategoryTabBar(QWidget* parent = nullptr);

    // Not owned: the delegate outlives the bar, or clears itself with setDelegate(nullptr).
    void setDelegate(CategoryTabBarDelegate* delegate) { delegate_ = delegate; }

    // Rebuilds every tab and highlights the first one.
    void configure(const QList<EmojiCategory>& categories);
    // Highlights the tab of `categoryId` (none when no tab has it) and scrolls it into view.
    void selectCategory(const QString& categoryId, bool animated);
    const std::optional<QString>& selectedCategoryId() const { return selectedCategoryId_; }

    // The text of an icon code-point string ("1f600", "26bd-fe0f"); pieces that are not
    // Unicode scalar values are skipped.
    static QString emojiCharacter(const QString& icon);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void removeAllTabs();
    CategoryButton* createCategoryButton(const EmojiCategory& category);
    void categoryButtonClicked(const CategoryButton* button);
    void scrollButtonIntoView(const CategoryButton* button);
    std::optional<int> offsetRevealing(const CategoryButton* button) const;
    bool scrollSideways(const QWheelEvent* wheel);

    CategoryTabBarDelegate* delegate_ = nullptr;
    QScrollArea* scrollView_;
    QWidget* documentView_;
    QHBoxLayout* stackView_;
    QList<EmojiCategory> categories_;
    QHash<QString, CategoryButton*> categoryButtons_;
    std::optional<QString> selectedCategoryId_;
    QPropertyAnimation scrollAnimation_;
};
