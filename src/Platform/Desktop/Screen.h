#pragma once

#include <QPoint>
#include <QRect>

#include <optional>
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
    // The primary display, when there is one.
    static std::optional<Screen> main();
    static QPoint mouseLocation();

    bool operator==(const Screen&) const = default;

private:
    QRect screenFrame;
    QRect screenVisibleFrame;
};
