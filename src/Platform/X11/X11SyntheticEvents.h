#pragma once

#include "Platform/Input/SyntheticEvents.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Keyboard.h"
#include "Platform/X11/X11LentKeys.h"

#include <deque>
#include <memory>
#include <optional>
#include <vector>

// Key presses faked through the XTEST extension, as if typed on the keyboard. Each keysym is
// typed with the key that has it in the active layout; where none has, with a lent key code.
// Strokes go out in order; one that waits for a key code to lend holds back those after it.
class X11SyntheticEvents : public SyntheticEvents {
public:
    X11SyntheticEvents(std::shared_ptr<X11Connection> connection,
                       std::shared_ptr<X11Keyboard> keyboard);

    bool postKey(quint16 keyCode, quint64 modifierFlags) override;
    bool typeText(const QString& text) override;
    QString mechanism() const override;

private:
    struct Stroke {
        xkb_keysym_t keysym;
        // A key posted by its place: it must type its keysym without Shift, for the
        // modifiers asked for are all that is held.
        bool baseLevelOnly;
        std::vector<xcb_keycode_t> modifiers;
    };

    bool isAvailable() const;
    std::optional<std::vector<xcb_keycode_t>> modifierKeys(quint64 modifierFlags) const;
    void send();
    bool strike(const Stroke& stroke);
    void fake(uint8_t type, xcb_keycode_t keycode);

    std::shared_ptr<X11Connection> connection;
    std::shared_ptr<X11Keyboard> keyboard;
    X11LentKeys lentKeys;
    std::deque<Stroke> pending;
};
