#include "SkinToneButton.h"

#include "Managers/EmojiRenderer.h"
#include "Platform/UI/SystemColor.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr qreal cornerRadius = 6;
constexpr qreal focusRingWidth = 2;
} // namespace

SkinToneButton::SkinToneButton(SkinTone tone, QWidget* parent)
    : QWidget(parent)
    , tone(tone) {
    setFixedSize(side, side);
    setObjectName(accessibilityIdentifier(tone));
    setLabelText(tone.sampleEmoji());
}

QString SkinToneButton::accessibilityIdentifier(SkinTone tone) {
    const QString raw = tone.rawValue();
    return QStringLiteral("skinToneButton_") + (raw.isEmpty() ? QStringLiteral("default") : raw);
}

void SkinToneButton::setAction(QObject* newTarget, Action newAction) {
    target = newTarget;
    action = std::move(newAction);
}

void SkinToneButton::configure(const Emoji& emoji) {
    const std::optional<QString> toned =
        SkinTone::codepointToChar(tone.tonedCodepoint(emoji.codepoint));
    setLabelText(toned.value_or(emoji.character));
}

void SkinToneButton::setLabelText(const QString& text) {
    labelText = text;
    labelImage = EmojiRenderer::shared().renderEmoji(text, emojiPointSize).value_or(QImage());
    setAccessibleName(text);
    update();
}

void SkinToneButton::setSelected(bool isSelected) {
    selected = isSelected;
    updateAppearance(false);
}

void SkinToneButton::setKeyboardFocus(bool focused) {
    keyboardFocus = focused;
    update();
}

void SkinToneButton::setMouseInside(bool inside) {
    mouseInside = inside;
    updateAppearance(false);
}

void SkinToneButton::updateAppearance(bool pressed) {
    if (pressed)
        background = SystemColor::accent(pressedAlpha);
    else if (selected)
        background = SystemColor::accent(selectedAlpha);
    else if (mouseInside)
        background = SystemColor::accent(hoverAlpha);
    else
        background = Qt::transparent;
    update();
}

void SkinToneButton::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setMouseInside(true);
}

void SkinToneButton::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setMouseInside(false);
}

void SkinToneButton::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    event->accept();
    if (event->button() == Qt::LeftButton)
        updateAppearance(true);
}

// Qt sends no enter or leave while the button is held, so the pointer is followed here: letting
// go outside the button must not count as a click.
void SkinToneButton::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != mouseInside)
        setMouseInside(inside);
}

void SkinToneButton::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    updateAppearance(false);
    if (mouseInside && target && action)
        action(this);
}

void SkinToneButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (background.alpha() > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    }
    if (keyboardFocus) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(SystemColor::accent(), focusRingWidth));
        painter.setBrush(Qt::NoBrush);
        const qreal inset = focusRingWidth / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                cornerRadius - inset, cornerRadius - inset);
    }
    if (labelImage.isNull())
        return;
    const QSizeF size = labelImage.deviceIndependentSize();
    painter.drawImage(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2),
                      labelImage);
}
