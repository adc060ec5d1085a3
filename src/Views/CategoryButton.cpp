#include "CategoryButton.h"

#include "Platform/Desktop/EmojiFont.h"
#include "Platform/Desktop/FontPoints.h"
#include "Platform/UI/SystemColor.h"
#include "Views/SymbolTint.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int symbolSize = 18;
constexpr int titlePoints = 18;
constexpr qreal cornerRadius = 6;
constexpr int transitionMs = 150;
constexpr qreal hoverAlpha = 0.15;
constexpr qreal selectedAlpha = 0.2;

// A theme icon that really yields an image at the symbol size.
QIcon drawableThemeIcon(const QString& name) {
    const QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull() || icon.pixmap(symbolSize, symbolSize).isNull())
        return {};
    return icon;
}

// The colour emoji family goes first: otherwise monochrome glyphs of the text font win.
QFont titleFont() {
    QFont font = FontPoints::systemFont(titlePoints);
    const QString emojiFamily = EmojiFont::shared().family();
    if (!emojiFamily.isEmpty())
        font.setFamilies({emojiFamily, font.family()});
    return font;
}

} // namespace

CategoryButton::CategoryButton(QWidget* parent)
    : QAbstractButton(parent) {
    setFixedSize(side, side);
    // Clicking a tab leaves keyboard focus where it was: in the search field or the grid.
    setFocusPolicy(Qt::NoFocus);
    setFont(titleFont());
    backgroundTransition_.setDuration(transitionMs);
    connect(&backgroundTransition_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) {
                backgroundColor_ = value.value<QColor>();
                update();
            });
}

bool CategoryButton::configureWithSymbol(const QString& symbol,
                                         const std::optional<QString>& fallback,
                                         const QString& categoryId, const QString& categoryName) {
    QIcon icon = drawableThemeIcon(symbol);
    if (icon.isNull() && fallback)
        icon = drawableThemeIcon(*fallback);
    describe(categoryId, categoryName);
    if (icon.isNull())
        return false;
    icon_ = icon;
    setText(QString());
    update();
    return true;
}

void CategoryButton::configureWithText(const QString& text, const QString& categoryId,
                                       const QString& categoryName) {
    icon_ = QIcon();
    setText(text);
    describe(categoryId, categoryName);
    update();
}

void CategoryButton::describe(const QString& categoryId, const QString& categoryName) {
    categoryId_ = categoryId;
    setAccessibleName(categoryName);
    setToolTip(categoryName);
}

void CategoryButton::setSelected(bool selected, bool animated) {
    isSelectedState_ = selected;
    updateAppearance(animated);
}

void CategoryButton::setMouseInside(bool inside) {
    if (inside == isMouseInside_)
        return;
    isMouseInside_ = inside;
    updateAppearance(true);
}

void CategoryButton::updateAppearance(bool animated) {
    const QColor target = targetBackgroundColor();
    backgroundTransition_.stop();
    if (!animated) {
        backgroundColor_ = target;
        update();
        return;
    }
    backgroundTransition_.setStartValue(backgroundColor_);
    backgroundTransition_.setEndValue(target);
    backgroundTransition_.start();
}

QColor CategoryButton::targetBackgroundColor() const {
    if (isSelectedState_)
        return SystemColor::accent(selectedAlpha);
    if (isMouseInside_)
        return SystemColor::accent(hoverAlpha);
    // Transparent accent rather than transparent black, so that fades keep the hue.
    return SystemColor::accent(0);
}

QColor CategoryButton::iconTint() const {
    return isSelectedState_ || isMouseInside_ ? SystemColor::accent()
                                              : SystemColor::secondaryLabel();
}

QSize CategoryButton::sizeHint() const {
    return {side, side};
}

void CategoryButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(background, backgroundColor_);
    if (!icon_.isNull())
        paintSymbol(painter);
    else
        paintTitle(painter);
}

void CategoryButton::paintSymbol(QPainter& painter) const {
    const QPixmap pixmap = SymbolTint::tinted(
        icon_.pixmap(QSize(symbolSize, symbolSize), devicePixelRatioF()), iconTint());
    const QSizeF size = pixmap.deviceIndependentSize();
    const QPointF topLeft = QRectF(rect()).center() - QPointF(size.width(), size.height()) / 2;
    painter.drawPixmap(topLeft, pixmap);
}

void CategoryButton::paintTitle(QPainter& painter) const {
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void CategoryButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    setMouseInside(true);
}

void CategoryButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    setMouseInside(false);
}
