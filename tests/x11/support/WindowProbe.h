#pragma once

#include <QPoint>
#include <QString>

#include <optional>

// What xdotool and xprop tell about the windows on the screen, read apart from the code under
// test, and the pointer moves and clicks made on them.
class WindowProbe {
public:
    // The window the window manager made active; 0 when there is none.
    static quint64 activeWindow();
    // The window holding the keyboard focus.
    static quint64 focusedWindow();
    // The focused window once the window manager has made it the active one as well, as it
    // does a moment after a window takes the focus; 0 when that does not happen.
    static quint64 focusedActiveWindow();
    static qint64 processOf(quint64 window);
    static QString nameOf(quint64 window);
    // The class name of WM_CLASS, as xprop prints it: WM_CLASS(STRING) = "zenity", "Zenity".
    static QString classNameOf(quint64 window);
    static bool exists(quint64 window);

    static bool moveMouse(const QPoint& point);
    static std::optional<QPoint> mouseLocation();
    static bool clickAt(const QPoint& point);
    // The OK button of a zenity entry dialog, at the right of its bottom row.
    static bool clickZenityOkButton(quint64 window);
};
