#include "X11LentKeys.h"

#include <algorithm>

X11LentKeys::X11LentKeys(std::shared_ptr<X11Connection> connection,
                         std::shared_ptr<X11Keyboard> keyboard)
    : connection(std::move(connection))
    , keyboard(std::move(keyboard)) {
    timer.setSingleShot(true);
    timer.setInterval(keepMs);
    timer.callOnTimeout([this] {
        giveBack();
        if (onGivenBack)
            onGivenBack();
    });
}

X11LentKeys::~X11LentKeys() {
    giveBack();
}

bool X11LentKeys::canLend() const {
    return !lent.empty() || !keyboard->unmappedKeycodes().empty();
}

std::optional<X11Keyboard::KeyStroke> X11LentKeys::renew(xkb_keysym_t keysym) {
    const auto found = lent.find(xkb_keysym_to_lower(keysym));
    if (found == lent.end())
        return std::nullopt;
    timer.start();
    return strokeOn(found->second, keysym);
}

std::optional<X11Keyboard::KeyStroke> X11LentKeys::lend(xkb_keysym_t keysym) {
    if (const std::optional<X11Keyboard::KeyStroke> stroke = renew(keysym))
        return stroke;
    std::vector<xcb_keycode_t> free = keyboard->unmappedKeycodes();
    std::erase_if(free, [this](xcb_keycode_t keycode) {
        return std::any_of(lent.begin(), lent.end(),
                           [keycode](const auto& entry) { return entry.second == keycode; });
    });
    if (free.empty())
        return std::nullopt;
    // The server makes a lone keysym a letter's two cases anyway: name both.
    const xkb_keysym_t small = xkb_keysym_to_lower(keysym);
    map(free.front(), {small, xkb_keysym_to_upper(keysym)});
    lent.emplace(small, free.front());
    timer.start();
    return strokeOn(free.front(), keysym);
}

X11Keyboard::KeyStroke X11LentKeys::strokeOn(xcb_keycode_t keycode, xkb_keysym_t keysym) {
    return {keycode, xkb_keysym_to_lower(keysym) != keysym};
}

void X11LentKeys::giveBack() {
    timer.stop();
    if (lent.empty() || !connection->isAlive())
        return;
    for (const auto& entry : lent)
        map(entry.second, {XCB_NO_SYMBOL});
    lent.clear();
    connection->flush();
}

void X11LentKeys::map(xcb_keycode_t keycode, const std::vector<xcb_keysym_t>& keysyms) {
    xcb_change_keyboard_mapping(connection->handle(), 1, keycode, uint8_t(keysyms.size()),
                                keysyms.data());
}
