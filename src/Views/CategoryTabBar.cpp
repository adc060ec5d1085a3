#include "CategoryTabBar.h"

#include "CategoryButton.h"
#include "CategoryTabBarDelegate.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

constexpr int sideInset = 8;
constexpr int verticalInset = 4;
constexpr int tabSpacing = 4;
constexpr int scrollIntoViewMs = 200;
// One notch of a mouse wheel moves the row by one tab.
constexpr int wheelNotch = 120;
constexpr int tabPitch = CategoryButton::side + tabSpacing;

std::optional<char32_t> unicodeScalar(const QString& hex) {
    const bool allHexDigits = std::all_of(hex.begin(), hex.end(), [](QChar c) {
        return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
    });
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (!allHexDigits || !ok || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return static_cast<char32_t>(value);
}

} // namespace

CategoryTabBar::CategoryTabBar(QWidget* parent)
    : QWidget(parent)
    , scrollView_(new QScrollArea(this))
    , documentView_(new QWidget)
    , stackView_(new QHBoxLayout(documentView_)) {
    setObjectName(QStringLiteral("categoryTabBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    stackView_->setContentsMargins(sideInset, verticalInset, sideInset, verticalInset);
    stackView_->setSpacing(tabSpacing);
    stackView_->setSizeConstraint(QLayout::SetFixedSize);

    scrollView_->setFrameShape(QFrame::NoFrame);
    scrollView_->setFocusPolicy(Qt::NoFocus);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView_->setWidget(documentView_);
    // The panel's background shows through the strip.
    scrollView_->viewport()->setAutoFillBackground(false);
    documentView_->setAutoFillBackground(false);
    scrollView_->viewport()->installEventFilter(this);

    auto* fill = new QHBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scrollView_);

    scrollAnimation_.setTargetObject(scrollView_->horizontalScrollBar());
    scrollAnimation_.setPropertyName("value");
    scrollAnimation_.setDuration(scrollIntoViewMs);
    scrollAnimation_.setEasingCurve(QEasingCurve::InOutQuad);
}

void CategoryTabBar::configure(const QList<EmojiCategory>& categories) {
    categories_ = categories;
    removeAllTabs();
    if (categories.isEmpty())
        return;
    for (const EmojiCategory& category : categories) {
        CategoryButton* button = createCategoryButton(category);
        stackView_->addWidget(button);
        button->show();
        categoryButtons_.insert(category.id, button);
    }
    stackView_->activate();
    selectCategory(categories.first().id, false);
}

void CategoryTabBar::removeAllTabs() {
    // Tabs sharing an id are all in the row but only the last is in the map. A tab may be
    // in the middle of reporting its own click, so it is freed later.
    while (QLayoutItem* item = stackView_->takeAt(0)) {
        item->widget()->setParent(nullptr);
        item->widget()->deleteLater();
        delete item;
    }
    categoryButtons_.clear();
    stackView_->activate();
}

CategoryButton* CategoryTabBar::createCategoryButton(const EmojiCategory& category) {
    auto* button = new CategoryButton(documentView_);
    const bool hasSymbol = category.sfSymbol && !category.sfSymbol->isEmpty();
    if (!hasSymbol || !button->configureWithSymbol(*category.sfSymbol, category.sfSymbolFallback,
                                                   category.id, category.name))
        button->configureWithText(emojiCharacter(category.icon), category.id, category.name);
    connect(button, &CategoryButton::clicked, this,
            [this, button] { categoryButtonClicked(button); });
    return button;
}

void CategoryTabBar::selectCategory(const QString& categoryId, bool animated) {
    if (selectedCategoryId_) {
        if (CategoryButton* previous = categoryButtons_.value(*selectedCategoryId_))
            previous->setSelected(false, animated);
    }
    selectedCategoryId_ = categoryId;
    if (CategoryButton* button = categoryButtons_.value(categoryId)) {
        button->setSelected(true, animated);
        scrollButtonIntoView(button);
    }
}

void CategoryTabBar::categoryButtonClicked(const CategoryButton* button) {
    if (!button->categoryId())
        return;
    const auto category =
        std::find_if(categories_.cbegin(), categories_.cend(),
                     [&](const EmojiCategory& c) { return c.id == *button->categoryId(); });
    if (category == categories_.cend())
        return;
    selectCategory(category->id, true);
    if (delegate_)
        delegate_->categoryTabBarDidSelectCategory(this, *category);
}

void CategoryTabBar::scrollButtonIntoView(const CategoryButton* button) {
    // A hidden row has no real size yet; showEvent reveals the tab instead.
    if (!isVisible())
        return;
    const std::optional<int> target = offsetRevealing(button);
    if (!target)
        return;
    scrollAnimation_.stop();
    scrollAnimation_.setStartValue(scrollView_->horizontalScrollBar()->value());
    scrollAnimation_.setEndValue(*target);
    scrollAnimation_.start();
}

// The least scrolling that shows the whole tab; none when it is fully visible already.
std::optional<int> CategoryTabBar::offsetRevealing(const CategoryButton* button) const {
    const QScrollBar* scroller = scrollView_->horizontalScrollBar();
    const int visibleWidth = scrollView_->viewport()->width();
    const QRect tab = button->geometry();
    int target = scroller->value();
    if (tab.left() < target)
        target = tab.left();
    else if (tab.left() + tab.width() > target + visibleWidth)
        target = tab.left() + tab.width() - visibleWidth;
    target = std::clamp(target, scroller->minimum(), scroller->maximum());
    if (target == scroller->value())
        return std::nullopt;
    return target;
}

void CategoryTabBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const CategoryButton* selected =
        selectedCategoryId_ ? categoryButtons_.value(*selectedCategoryId_) : nullptr;
    if (!selected)
        return;
    if (const std::optional<int> target = offsetRevealing(selected))
        scrollView_->horizontalScrollBar()->setValue(*target);
}

bool CategoryTabBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scrollView_->viewport() && event->type() == QEvent::Wheel)
        return scrollSideways(static_cast<const QWheelEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

// A vertical wheel moves the row sideways, the only way it can scroll.
bool CategoryTabBar::scrollSideways(const QWheelEvent* wheel) {
    const QPoint delta = wheel->angleDelta();
    if (std::abs(delta.y()) <= std::abs(delta.x()))
        return false;
    QScrollBar* scroller = scrollView_->horizontalScrollBar();
    scrollAnimation_.stop();
    scroller->setValue(scroller->value() - delta.y() * tabPitch / wheelNotch);
    return true;
}

QSize CategoryTabBar::sizeHint() const {
    return {documentView_->sizeHint().width(), barHeight};
}

QString CategoryTabBar::emojiCharacter(const QString& icon) {
    QString text;
    for (const QString& piece : icon.split(u'-', Qt::SkipEmptyParts)) {
        if (const auto scalar = unicodeScalar(piece))
            text += QChar::fromUcs4(*scalar); // fromUcs4 would drop U+FEFF as a byte-order mark
    }
    return text;
}
