#pragma once

#include "Platform/Input/SyntheticEvents.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Keyboard.h"

#include <memory>
#include <optional>
#include <vector>

// Key presses faked through the XTEST extension, as if typed on the keyboard.
class X11SyntheticEvents : public SyntheticEvents {
public:
    X11SyntheticEvents(std::shared_ptr<X11Connection> connection,
                       std::shared_ptr<X11Keyboard> keyboard);

    bool postKey(quint16 keyCode, quint64 modifierFlags) override;

private:
    std::optional<std::vector<xcb_keycode_t>> modifierKeys(quint64 modifierFlags) const;
    void fake(uint8_t type, xcb_keycode_t keycode);

    std::shared_ptr<X11Connection> connection;
    std::shared_ptr<X11Keyboard> keyboard;
};
