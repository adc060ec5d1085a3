#pragma once

#include <QPoint>
#include <QRect>

#include <vector>

// A display of the session in Qt's global coordinates: logical pixels (our points), origin at
// the top-left of the virtual desktop, y growing downwards.
class Screen {
public:
    Screen(const QRect& frame, const QRect& visibleFrame);

    // The whole display.
    QRect frame() const { return screenFrame; }
    // The display without the panels and docks the desktop reserves.
    QRect visibleFrame() const { return screenVisibleFrame; }

    // Every display, the primary one first.
    static std::vector<Screen> screens();
    static QPoint mouseLocation();

private:
    QRect screenFrame;
    QRect screenVisibleFrame;
};
