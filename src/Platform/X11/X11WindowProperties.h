#pragma once

#include "Platform/X11/X11Connection.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// Reads the window properties that the desktop's conventions (ICCCM, EWMH) define.
class X11WindowProperties {
public:
    explicit X11WindowProperties(std::shared_ptr<X11Connection> connection);

    // XCB_ATOM_NONE when the server cannot be asked.
    xcb_atom_t atom(const char* name) const;

    std::vector<xcb_window_t> windows(xcb_window_t window, xcb_atom_t property) const;
    // The first window of the property, when it names one.
    std::optional<xcb_window_t> window(xcb_window_t window, xcb_atom_t property) const;
    std::optional<quint32> cardinal(xcb_window_t window, xcb_atom_t property) const;
    // The text of a UTF8_STRING property; absent when the window has none or it is empty.
    std::optional<QString> utf8String(xcb_window_t window, xcb_atom_t property) const;
    // The class name of WM_CLASS (which holds the instance name, then the class name).
    std::optional<QString> wmClassName(xcb_window_t window) const;

private:
    X11Reply<xcb_get_property_reply_t> read(xcb_window_t window, xcb_atom_t property,
                                            xcb_atom_t type, uint8_t format) const;

    std::shared_ptr<X11Connection> connection;
    xcb_atom_t utf8StringType;
};
