#pragma once

#include <memory>

class WaylandConnection;
class WaylandTextKeymap;
struct zwp_virtual_keyboard_v1;

// A keyboard of our own in the compositor's seat (the virtual-keyboard protocol of wlroots
// compositors). Its keys reach whichever window has the keyboard focus.
class WaylandVirtualKeyboard {
public:
    // Null when the compositor offers no virtual keyboards or no seat.
    static std::unique_ptr<WaylandVirtualKeyboard>
    create(std::shared_ptr<WaylandConnection> connection);
    ~WaylandVirtualKeyboard();
    WaylandVirtualKeyboard(const WaylandVirtualKeyboard&) = delete;
    WaylandVirtualKeyboard& operator=(const WaylandVirtualKeyboard&) = delete;

    // Gives the keyboard `keymap`, waits until the compositor has taken it and presses and
    // releases its keys in order. False when the map cannot be handed over or the connection
    // is lost.
    bool type(const WaylandTextKeymap& keymap);

private:
    WaylandVirtualKeyboard(std::shared_ptr<WaylandConnection> connection,
                           zwp_virtual_keyboard_v1* keyboard);
    bool uploadKeymap(const WaylandTextKeymap& keymap);

    std::shared_ptr<WaylandConnection> connection;
    zwp_virtual_keyboard_v1* keyboard;
};
