#pragma once

#include "Views/SkinTone.h"

#include "Models/Emoji.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// One tone of the skin-tone selector: the emoji in that tone on a tinted square, drawn from the
// renderer's cache. A click (button down and up with the pointer still on it) sends the action to
// its target.
class SkinToneButton : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(SkinToneButton* sender)>;

    static constexpr int side = 36;
    static constexpr double emojiPointSize = 24;
    static constexpr double hoverAlpha = 0.15;
    static constexpr double selectedAlpha = 0.2;
    static constexpr double pressedAlpha = 0.3;

    explicit SkinToneButton(SkinTone tone, QWidget* parent = nullptr);

    SkinTone skinTone() const { return tone; }
    // The action is sent only while `target` exists.
    void setAction(QObject* target, Action action);

    // Shows the emoji in this button's tone, or its own character when the toned code points
    // make no text.
    void configure(const Emoji& emoji);
    QString text() const { return labelText; }

    bool isSelected() const { return selected; }
    void setSelected(bool selected);
    bool isMouseInside() const { return mouseInside; }
    // The keyboard's place in the selector: ringed in the accent colour, whatever the background.
    bool hasKeyboardFocus() const { return keyboardFocus; }
    void setKeyboardFocus(bool focused);
    QColor backgroundColor() const { return background; }

    // Pressed wins over selected, selected over hover.
    void updateAppearance(bool pressed);

    // The name the accessibility identifier takes for a tone.
    static QString accessibilityIdentifier(SkinTone tone);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setLabelText(const QString& text);
    void setMouseInside(bool inside);

    SkinTone tone;
    QPointer<QObject> target;
    Action action;
    QString labelText;
    QImage labelImage;
    bool selected = false;
    bool mouseInside = false;
    bool keyboardFocus = false;
    QColor background = Qt::transparent;
};
