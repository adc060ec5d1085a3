#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <optional>
#include <vector>

// A connection of its own to the X server for the picker benchmarks, apart from the programs
// measured: it presses keys and turns the wheel as xdotool does (XTest), learns at once when a
// window is mapped or unmapped, and reads what windows show.
class XSession {
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool isOpen() const { return connection != nullptr; }

    // Presses the keys in this order and releases them in the reverse order.
    void pressChord(const std::vector<xcb_keysym_t>& keysyms);
    // One press and release of a pointer button where the pointer is.
    void clickButton(uint8_t button);
    void movePointer(const QPoint& point);

    // The children of the root window: unmanaged windows and the window manager's frames.
    std::vector<xcb_window_t> rootChildren();
    // The windows the window manager manages (_NET_CLIENT_LIST).
    std::vector<xcb_window_t> clientWindows();
    // Both parts of WM_CLASS, instance and class, joined by a space.
    QString windowClass(xcb_window_t window);
    std::optional<qint64> processOf(xcb_window_t window);
    bool isViewable(xcb_window_t window);
    // On the screen, in root coordinates.
    QRect geometry(xcb_window_t window);
    // What the screen shows in `area` (root coordinates).
    QImage screenImage(const QRect& area);

    // Waits for `window`, a child of the root, to be mapped (or unmapped); false after
    // `timeoutMs`.
    bool waitForMapState(xcb_window_t window, bool mapped, int timeoutMs);

private:
    xcb_atom_t atom(const char* name);
    void fakeKey(uint8_t type, xcb_keycode_t keycode);
    std::optional<xcb_generic_event_t*> nextEvent(int timeoutMs);

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_key_symbols_t* keySymbols = nullptr;
};
