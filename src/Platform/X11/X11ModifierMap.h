#pragma once

#include <QtGlobal>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

// Which of the eight X modifiers stand for Alt, Super and Num Lock on the current keyboard,
// and the translation between X modifier states and modifier flags.
class X11ModifierMap {
public:
    using KeysymsOf = std::function<std::vector<xkb_keysym_t>(xcb_keycode_t)>;

    X11ModifierMap() = default;
    static X11ModifierMap fromMapping(const xcb_get_modifier_mapping_reply_t& mapping,
                                      const KeysymsOf& keysymsOf);

    quint64 flags(uint16_t state) const;
    // The X modifiers for Shift, Control, Option and Command flags; none when one of them has
    // no key on this keyboard.
    std::optional<uint16_t> state(quint64 flags) const;
    // Every combination of the lock modifiers, none included.
    std::vector<uint16_t> lockVariants() const;
    // The modifiers that have a key on this keyboard.
    uint16_t inUse() const { return used; }
    bool isModifierKeycode(xcb_keycode_t keycode) const { return keycodes.count(keycode) > 0; }

private:
    uint16_t alt = 0;
    uint16_t super = 0;
    uint16_t numLock = 0;
    uint16_t used = 0;
    std::set<xcb_keycode_t> keycodes;
};
