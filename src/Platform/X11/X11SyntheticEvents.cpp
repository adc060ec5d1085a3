#include "X11SyntheticEvents.h"

#include "Platform/Input/ModifierFlag.h"
#include "Platform/X11/X11KeysymTable.h"

#include <QChar>

#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

X11SyntheticEvents::X11SyntheticEvents(std::shared_ptr<X11Connection> connection,
                                       std::shared_ptr<X11Keyboard> keyboard)
    : connection(connection)
    , keyboard(keyboard)
    , lentKeys(connection, keyboard) {
    lentKeys.setOnGivenBack([this] { send(); });
}

bool X11SyntheticEvents::isAvailable() const {
    return connection->isAlive() && keyboard->isValid() && connection->hasExtension(&xcb_test_id);
}

bool X11SyntheticEvents::postKey(quint16 keyCode, quint64 modifierFlags) {
    if (!isAvailable())
        return false;
    const xkb_keysym_t keysym = X11KeysymTable::keysym(keyCode);
    const std::optional<std::vector<xcb_keycode_t>> modifiers = modifierKeys(modifierFlags);
    if (keysym == XKB_KEY_NoSymbol || !modifiers)
        return false;
    if (!keyboard->strokeFor(keysym, true) && !lentKeys.canLend())
        return false;
    pending.push_back({keysym, true, *modifiers});
    send();
    return connection->roundTrip();
}

bool X11SyntheticEvents::typeText(const QString& text) {
    if (!isAvailable())
        return false;
    for (char32_t character : text.toStdU32String()) {
        // Text never becomes Return, Tab or another control key: those act, not type.
        const xkb_keysym_t keysym = QChar::category(character) == QChar::Other_Control
                                        ? XKB_KEY_NoSymbol
                                        : xkb_utf32_to_keysym(character);
        if (keysym != XKB_KEY_NoSymbol)
            pending.push_back({keysym, false, {}});
    }
    send();
    return connection->roundTrip();
}

void X11SyntheticEvents::send() {
    while (!pending.empty() && strike(pending.front()))
        pending.pop_front();
    connection->flush();
}

bool X11SyntheticEvents::strike(const Stroke& stroke) {
    std::optional<X11Keyboard::KeyStroke> key = lentKeys.renew(stroke.keysym);
    if (!key)
        key = keyboard->strokeFor(stroke.keysym, stroke.baseLevelOnly);
    if (!key)
        key = lentKeys.lend(stroke.keysym);
    if (!key)
        return false;
    std::vector<xcb_keycode_t> held = stroke.modifiers;
    const std::optional<xcb_keycode_t> shift = keyboard->keycodeFor(XKB_KEY_Shift_L);
    if (key->shift && shift)
        held.push_back(*shift);
    for (xcb_keycode_t modifier : held)
        fake(XCB_KEY_PRESS, modifier);
    fake(XCB_KEY_PRESS, key->keycode);
    fake(XCB_KEY_RELEASE, key->keycode);
    for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
        fake(XCB_KEY_RELEASE, *modifier);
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

QString X11SyntheticEvents::mechanism() const {
    return QStringLiteral("XTEST");
}
