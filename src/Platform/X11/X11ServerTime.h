#pragma once

#include "Platform/X11/X11Connection.h"

#include <memory>

// The X server's clock. Requests that carry a time (focus changes, activations) are ignored by
// the server or the window manager when their time is older than the last change, so they use
// a fresh reading of the server's own clock.
class X11ServerTime {
public:
    explicit X11ServerTime(std::shared_ptr<X11Connection> connection);
    ~X11ServerTime();
    X11ServerTime(const X11ServerTime&) = delete;
    X11ServerTime& operator=(const X11ServerTime&) = delete;

    // XCB_CURRENT_TIME when the server cannot be asked.
    xcb_timestamp_t now();

private:
    std::shared_ptr<X11Connection> connection;
    // An unmapped window whose property changes the server stamps with its time.
    xcb_window_t clockWindow;
};
