#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

// The picker's panel as the X server shows it, read with xdotool and xwininfo apart from the
// picker itself, and the pointer actions made on it. Points are in the panel's own coordinates,
// taken from where it was last seen on the screen.
class PickerPanel {
public:
    // Wait until the panel is mapped, or unmapped; false when that does not happen in time.
    bool waitUntilShown(int timeoutMs = 5000);
    bool waitUntilHidden(int timeoutMs = 5000);
    bool isShown();

    // Where the panel is on the screen.
    QRect geometry() const { return frame; }
    QPoint onScreen(const QPoint& panelPoint) const { return frame.topLeft() + panelPoint; }
    // Unmanaged: no window manager frames, moves or focuses it.
    bool isOverrideRedirect() const;

    // `modifier` is held during the click, as xdotool names it ("alt").
    bool click(const QPoint& panelPoint, int button = 1, const QString& modifier = {}) const;
    // The same click of button 1 as a user's script makes it: moving, holding `modifier`,
    // clicking and letting go each a program of its own.
    bool clickAcrossCommands(const QPoint& panelPoint, const QString& modifier) const;

private:
    // The visible window of the picker's class, or 0.
    static quint64 visibleWindow();
    QString windowInfo() const;
    void readGeometry();

    quint64 window = 0;
    QRect frame;
};
