#pragma once

#include <QByteArray>

#include <memory>
#include <vector>

class WaylandChordKeymap;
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

    // Gives the keyboard each map in turn, waits until the compositor has taken it and presses
    // and releases its keys in order. False when a map cannot be handed over or the connection
    // is lost.
    bool type(const std::vector<WaylandTextKeymap>& keymaps);
    // Holds the chord's modifier keys, presses and releases its key, and lets go of them.
    bool press(const WaylandChordKeymap& chord);

private:
    WaylandVirtualKeyboard(std::shared_ptr<WaylandConnection> connection,
                           zwp_virtual_keyboard_v1* keyboard);
    bool uploadKeymap(const QByteArray& keymap);
    void sendKey(quint32 key, bool pressed);

    std::shared_ptr<WaylandConnection> connection;
    zwp_virtual_keyboard_v1* keyboard;
};
