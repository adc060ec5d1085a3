#pragma once

#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11WindowProperties.h"

#include <memory>
#include <optional>
#include <vector>

// The top-level windows of the user's applications: as the window manager lists them, or, when
// no window manager runs, as the server's window tree holds them.
class X11ClientWindows {
public:
    X11ClientWindows(std::shared_ptr<X11Connection> connection,
                     std::shared_ptr<X11WindowProperties> properties);

    bool hasWindowManager() const;
    // The window the manager made active; without a manager, the top-level window that holds
    // the input focus.
    std::optional<xcb_window_t> active() const;
    // Oldest first.
    std::vector<xcb_window_t> inMappingOrder() const;
    // Bottom first.
    std::vector<xcb_window_t> inStackingOrder() const;
    bool exists(xcb_window_t window) const;

private:
    std::optional<xcb_window_t> focusedTopLevel() const;
    std::optional<xcb_window_t> parent(xcb_window_t window) const;
    // The mapped children of the root that name their application.
    std::vector<xcb_window_t> mappedTopLevels() const;
    bool isViewable(xcb_window_t window) const;

    std::shared_ptr<X11Connection> connection;
    std::shared_ptr<X11WindowProperties> properties;
    xcb_atom_t supportingWmCheck;
    xcb_atom_t activeWindow;
    xcb_atom_t clientList;
    xcb_atom_t clientListStacking;
};
