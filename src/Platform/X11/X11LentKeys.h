#pragma once

#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Keyboard.h"

#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

// Key codes without keysyms, lent to keysyms that no key of the active layout types. A lent
// key keeps its keysym until a while after its last stroke, since applications read the new
// keymap only when they get to the key press; then the keymap is restored.
class X11LentKeys {
public:
    X11LentKeys(std::shared_ptr<X11Connection> connection, std::shared_ptr<X11Keyboard> keyboard);
    ~X11LentKeys();
    X11LentKeys(const X11LentKeys&) = delete;
    X11LentKeys& operator=(const X11LentKeys&) = delete;

    // The key that types `keysym`, lent now if need be: a letter's key types its small letter,
    // and its capital with Shift. None while every free key code is lent out.
    std::optional<X11Keyboard::KeyStroke> lend(xkb_keysym_t keysym);
    // The key lent for `keysym`, if there is one, kept for it as long as after a new lending.
    std::optional<X11Keyboard::KeyStroke> renew(xkb_keysym_t keysym);
    // Whether the keyboard has key codes to lend at all.
    bool canLend() const;
    // Called once the keymap has been restored.
    void setOnGivenBack(std::function<void()> callback) { onGivenBack = std::move(callback); }

    // How long a lent key keeps its keysym after its last stroke.
    static constexpr int keepMs = 1000;

private:
    void giveBack();
    void map(xcb_keycode_t keycode, const std::vector<xcb_keysym_t>& keysyms);
    static X11Keyboard::KeyStroke strokeOn(xcb_keycode_t keycode, xkb_keysym_t keysym);

    std::shared_ptr<X11Connection> connection;
    std::shared_ptr<X11Keyboard> keyboard;
    // By small letter: a capital shares its key.
    std::map<xkb_keysym_t, xcb_keycode_t> lent;
    QTimer timer;
    std::function<void()> onGivenBack;
};
