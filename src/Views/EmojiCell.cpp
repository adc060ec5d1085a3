#include "EmojiCell.h"

#include "Views/SkinTonePopoverController.h"
#include "Views/SkinTonePreferences.h"

#include "Managers/EmojiRenderer.h"
#include "Platform/Desktop/FontPoints.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/MediaTimingFunction.h"
#include "Platform/UI/SystemColor.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolTip>

namespace {

constexpr qreal cornerRadius = 6;
constexpr qreal placeholderCornerRadius = 4;
constexpr qreal failurePlaceholderAlpha = 0.3;
constexpr double failureMarkPointSize = 18;

QColor blended(const QColor& from, const QColor& to, qreal progress) {
    const auto mix = [progress](float a, float b) { return a + (b - a) * float(progress); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

// A placeholder tile at the screen's pixel density, with `paint` drawing in points.
QImage placeholderImage(const std::function<void(QPainter&, const QRectF&)>& paint) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal pixelRatio = screen ? screen->devicePixelRatio() : 1.0;
    const int side = EmojiCell::imageViewSize;
    QImage image(QSize(side, side) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRectF(0, 0, side, side));
    return image;
}

void fillRoundedRect(QPainter& painter, const QRectF& rect, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, placeholderCornerRadius, placeholderCornerRadius);
}

} // namespace

EmojiCell::EmojiCell(EmojiDataManager& dataManager, QWidget* parent)
    : CollectionViewItem(parent)
    , emojiDataManager(dataManager) {
    flash.setStartValue(0.0);
    flash.setEndValue(1.0);
    flash.setEasingCurve(MediaTimingFunction::easeOut());
    connect(&flash, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&flash, &QVariantAnimation::finished, this, [this] { update(); });
    longPressTimer.setSingleShot(true);
    longPressTimer.setInterval(longPressDuration);
    connect(&longPressTimer, &QTimer::timeout, this, &EmojiCell::handleLongPress);
    selectedNameTimer.setSingleShot(true);
    connect(&selectedNameTimer, &QTimer::timeout, this, &EmojiCell::showNameOfSelectedEmoji);
}

void EmojiCell::configure(const Emoji& emoji) {
    shownEmoji = emoji;
    const Emoji shown = SkinTonePreferences::shared().preferredForm(emoji, emojiDataManager);
    setAccessibleName(shown.character);
    // The accessibility identifier: the untoned character, which the keyboard navigation reads
    // to find the emoji of the selected tile.
    setObjectName(emoji.character);
    setToolTip(emojiDataManager.displayName(emoji));
    if (emojiDataManager.isEmojiNativelySupported(shown)) {
        // A download still running for an earlier emoji finds another code point here and
        // leaves the tile alone.
        setLabelText(shown.character);
        labelHidden = false;
        imageViewHidden = true;
        setImage({});
    } else {
        setLabelText({});
        labelHidden = true;
        imageViewHidden = false;
        loadFallbackImage(emoji);
    }
    update();
}

void EmojiCell::prepareForReuse() {
    CollectionViewItem::prepareForReuse();
    cancelImageLoading();
    shownEmoji.reset();
    setLabelText({});
    labelHidden = false;
    imageViewHidden = true;
    setImage({});
    setMouseInside(false);
    setPressed(false);
    setSelected(false);
    flash.stop();
    longPressTimer.stop();
    pressOpenedPopover = false;
    background = Qt::transparent;
    setAccessibleName({});
    setObjectName({});
    setToolTip({});
    update();
}

void EmojiCell::setSelected(bool selected) {
    const bool wasSelected = isSelected();
    CollectionViewItem::setSelected(selected);
    updateBackgroundColor();
    if (selected && !wasSelected) {
        selectedNameTimer.start(style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay));
    } else if (!selected) {
        selectedNameTimer.stop();
        if (QToolTip::isVisible() && QToolTip::text() == toolTip())
            QToolTip::hideText();
    }
}

// Just below the tile, where the pointer's tool tip would appear.
void EmojiCell::showNameOfSelectedEmoji() {
    if (isSelected() && isVisible() && !toolTip().isEmpty())
        QToolTip::showText(mapToGlobal(QPoint(width() / 2, height())), toolTip(), this);
}

void EmojiCell::flashBackground(const QColor& highlight, std::chrono::milliseconds duration) {
    flashHighlight = highlight;
    flash.stop();
    flash.setDuration(static_cast<int>(duration.count()));
    flash.start();
    update();
}

// Background rule ------------------------------------------------------------------------------

void EmojiCell::setMouseInside(bool inside) {
    isMouseInside = inside;
    updateBackgroundColor();
}

void EmojiCell::setPressed(bool pressed) {
    isPressed = pressed;
    updateBackgroundColor();
}

void EmojiCell::mouseExited() {
    setMouseInside(false);
    setPressed(false);
}

// Pressed shows only while the pointer is inside; hover wins over the selection.
void EmojiCell::updateBackgroundColor() {
    if (isPressed && isMouseInside)
        background = SystemColor::accent(pressedAlpha);
    else if (isMouseInside)
        background = SystemColor::accent(hoverAlpha);
    else if (isSelected())
        background = SystemColor::accent(selectedAlpha);
    else
        background = Qt::transparent;
    update();
}

QColor EmojiCell::presentedBackgroundColor() const {
    if (flash.state() != QAbstractAnimation::Running)
        return background;
    return blended(flashHighlight, background, flash.currentValue().toReal());
}

// Mouse ----------------------------------------------------------------------------------------

void EmojiCell::enterEvent(QEnterEvent* event) {
    CollectionViewItem::enterEvent(event);
    setMouseInside(true);
}

void EmojiCell::leaveEvent(QEvent* event) {
    CollectionViewItem::leaveEvent(event);
    mouseExited();
}

void EmojiCell::mousePressEvent(QMouseEvent* event) {
    CollectionViewItem::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        setPressed(true);
        pressOpenedPopover = false;
        longPressOrigin = event->position().toPoint();
        longPressTimer.start();
    } else if (event->button() == Qt::RightButton) {
        showSkinTonePopover();
    }
}

// Qt sends no enter or leave while a button is held, so the pointer is followed here, as hover
// tracking does during a drag.
void EmojiCell::mouseMoveEvent(QMouseEvent* event) {
    CollectionViewItem::mouseMoveEvent(event);
    const QPoint position = event->position().toPoint();
    const bool inside = rect().contains(position);
    if (inside && !isMouseInside)
        setMouseInside(true);
    else if (!inside && isMouseInside)
        mouseExited();
    if (QLineF(longPressOrigin, position).length() > longPressAllowableMovement)
        longPressTimer.stop();
}

void EmojiCell::mouseReleaseEvent(QMouseEvent* event) {
    const bool endsLongPress = event->button() == Qt::LeftButton && pressOpenedPopover;
    if (event->button() == Qt::LeftButton) {
        longPressTimer.stop();
        pressOpenedPopover = false;
    }
    // The press opened the skin-tone selector: letting go of it chooses nothing.
    if (endsLongPress) {
        setPressed(false);
        event->accept();
        return;
    }
    CollectionViewItem::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        setPressed(false);
}

void EmojiCell::handleLongPress() {
    pressOpenedPopover = showSkinTonePopover();
}

bool EmojiCell::showSkinTonePopover() {
    if (!shownEmoji || !shownEmoji->skinTones)
        return false;
    SkinTonePopoverController::shared().show(*shownEmoji, this, Popover::Edge::Top);
    return true;
}

// Content --------------------------------------------------------------------------------------

void EmojiCell::setLabelText(const QString& text) {
    if (text == emojiLabelText)
        return;
    emojiLabelText = text;
    emojiLabelImage = EmojiRenderer::shared().renderEmoji(text, emojiPointSize).value_or(QImage());
}

// Scaled once to fit the tile inside its inset, keeping the proportions, so painting only copies.
void EmojiCell::setImage(const QImage& image) {
    emojiImage = image;
    if (image.isNull()) {
        scaledImage = QPixmap();
        update();
        return;
    }
    const qreal pixelRatio = devicePixelRatioF();
    const QSizeF frame(imageViewSize, imageViewSize);
    const QSizeF fitted = image.deviceIndependentSize().scaled(frame, Qt::KeepAspectRatio);
    QImage scaled = image.scaled((fitted * pixelRatio).toSize(), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(pixelRatio);
    scaledImage = QPixmap::fromImage(scaled);
    update();
}

void EmojiCell::loadFallbackImage(const Emoji& emoji) {
    cancelImageLoading();
    if (const std::optional<QImage> rendered =
            emojiDataManager.renderNativeEmoji(emoji, emojiPointSize)) {
        setImage(*rendered);
        return;
    }
    if (const std::optional<QString> cached = emojiDataManager.cachedImagePathIfExists(emoji)) {
        setImage(QImage(*cached));
        return;
    }
    setImage(createPlaceholderImage());
    startImageDownload(emoji.codepoint);
}

void EmojiCell::startImageDownload(const QString& codepoint) {
    const QPointer<EmojiCell> cell(this);
    imageLoadingTask = ImageLoadTask::start(
        emojiDataManager, codepoint,
        [cell, codepoint](const ImageLoadTask& task, const ImageLoadTask::Outcome& outcome) {
            if (cell)
                cell->finishImageDownload(task, codepoint, outcome);
        });
}

void EmojiCell::finishImageDownload(const ImageLoadTask& task, const QString& codepoint,
                                    const ImageLoadTask::Outcome& outcome) {
    if (outcome.isSuccess()) {
        if (stillWants(task, codepoint))
            setImage(QImage(outcome.value()));
        return;
    }
    logImageFailure(codepoint, outcome.error());
    if (stillWants(task, codepoint))
        setImage(createFailurePlaceholderImage());
}

// Checked right before writing: a late download never lands in a tile that moved on.
bool EmojiCell::stillWants(const ImageLoadTask& task, const QString& codepoint) const {
    return !task.isCancelled() && shownEmoji && shownEmoji->codepoint == codepoint;
}

void EmojiCell::logImageFailure(const QString& codepoint, const ImageDownloadError& error) const {
    const std::optional<QUrl> url = emojiDataManager.imageURL(codepoint);
    Log::line(QStringLiteral("[EmojiCell] Failed to load image:"));
    Log::line(QStringLiteral("  - Codepoint: ") + codepoint);
    Log::line(QStringLiteral("  - Filename: ") + codepoint + QStringLiteral(".png"));
    Log::line(QStringLiteral("  - URL: ") + (url ? url->toString() : QString()));
    Log::line(QStringLiteral("  - Error: ") + error.description());
}

void EmojiCell::cancelImageLoading() {
    if (imageLoadingTask)
        imageLoadingTask->cancel();
    imageLoadingTask.reset();
}

QImage EmojiCell::createPlaceholderImage() {
    return placeholderImage([](QPainter& painter, const QRectF& rect) {
        fillRoundedRect(painter, rect, SystemColor::tertiaryLabel());
    });
}

QImage EmojiCell::createFailurePlaceholderImage() {
    return placeholderImage([](QPainter& painter, const QRectF& rect) {
        QColor fill = SystemColor::tertiaryLabel();
        fill.setAlphaF(failurePlaceholderAlpha);
        fillRoundedRect(painter, rect, fill);

        QFont font = FontPoints::systemFont(failureMarkPointSize);
        font.setWeight(QFont::Medium);
        const QString mark = QStringLiteral("?");
        const QSizeF natural = QFontMetricsF(font).size(Qt::TextSingleLine, mark);
        const QRectF markRect(
            QPointF((rect.width() - natural.width()) / 2, (rect.height() - natural.height()) / 2),
            natural);
        painter.setFont(font);
        painter.setPen(SystemColor::secondaryLabel());
        painter.drawText(markRect, Qt::AlignCenter, mark);
    });
}

// Painting -------------------------------------------------------------------------------------

void EmojiCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor fill = presentedBackgroundColor();
    if (fill.alpha() > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    }
    if (!labelHidden)
        paintLabel(painter);
    if (!imageViewHidden)
        paintImage(painter);
}

void EmojiCell::paintLabel(QPainter& painter) const {
    if (emojiLabelImage.isNull())
        return;
    const QSizeF size = emojiLabelImage.deviceIndependentSize();
    const QPointF origin((width() - size.width()) / 2, (height() - size.height()) / 2);
    painter.drawImage(origin, emojiLabelImage);
}

void EmojiCell::paintImage(QPainter& painter) const {
    if (scaledImage.isNull())
        return;
    const QSizeF size = scaledImage.deviceIndependentSize();
    const QPointF origin((width() - size.width()) / 2, (height() - size.height()) / 2);
    painter.drawPixmap(origin, scaledImage);
}
