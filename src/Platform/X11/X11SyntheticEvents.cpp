#include "X11SyntheticEvents.h"

#include "Platform/Input/ModifierFlag.h"

#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

X11SyntheticEvents::X11SyntheticEvents(std::shared_ptr<X11Connection> connection,
                                       std::shared_ptr<X11Keyboard> keyboard)
    : connection(std::move(connection))
    , keyboard(std::move(keyboard)) {}

bool X11SyntheticEvents::postKey(quint16 keyCode, quint64 modifierFlags) {
    if (!connection->isAlive() || !keyboard->isValid() || !connection->hasExtension(&xcb_test_id))
        return false;
    const std::vector<xcb_keycode_t> keys = keyboard->keycodesFor(keyCode);
    const std::optional<std::vector<xcb_keycode_t>> modifiers = modifierKeys(modifierFlags);
    if (keys.empty() || !modifiers)
        return false;
    for (xcb_keycode_t modifier : *modifiers)
        fake(XCB_KEY_PRESS, modifier);
    fake(XCB_KEY_PRESS, keys.front());
    fake(XCB_KEY_RELEASE, keys.front());
    for (auto modifier = modifiers->rbegin(); modifier != modifiers->rend(); ++modifier)
        fake(XCB_KEY_RELEASE, *modifier);
    connection->flush();
    return true;
}

std::optional<std::vector<xcb_keycode_t>>
X11SyntheticEvents::modifierKeys(quint64 modifierFlags) const {
    const struct {
        quint64 flag;
        xkb_keysym_t keysym;
    } keysFor[] = {{ModifierFlag::Command, XKB_KEY_Control_L},
                   {ModifierFlag::Control, XKB_KEY_Super_L},
                   {ModifierFlag::Option, XKB_KEY_Alt_L},
                   {ModifierFlag::Shift, XKB_KEY_Shift_L}};
    std::vector<xcb_keycode_t> keys;
    for (const auto& entry : keysFor) {
        if (!(modifierFlags & entry.flag))
            continue;
        const std::optional<xcb_keycode_t> keycode = keyboard->keycodeFor(entry.keysym);
        if (!keycode)
            return std::nullopt;
        keys.push_back(*keycode);
    }
    return keys;
}

void X11SyntheticEvents::fake(uint8_t type, xcb_keycode_t keycode) {
    xcb_test_fake_input(connection->handle(), type, keycode, XCB_CURRENT_TIME, connection->root(),
                        0, 0, XCB_NONE);
}
