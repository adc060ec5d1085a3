#include "X11ModifierMap.h"

#include "Platform/Input/ModifierFlag.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>

namespace {

bool holdsAny(const std::vector<xkb_keysym_t>& keysyms,
              std::initializer_list<xkb_keysym_t> wanted) {
    return std::any_of(keysyms.begin(), keysyms.end(), [&](xkb_keysym_t keysym) {
        return std::find(wanted.begin(), wanted.end(), keysym) != wanted.end();
    });
}

} // namespace

X11ModifierMap X11ModifierMap::fromMapping(const xcb_get_modifier_mapping_reply_t& mapping,
                                           const KeysymsOf& keysymsOf) {
    X11ModifierMap map;
    const xcb_keycode_t* keycodes =
        xcb_get_modifier_mapping_keycodes(const_cast<xcb_get_modifier_mapping_reply_t*>(&mapping));
    const int perModifier = mapping.keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        const uint16_t bit = uint16_t(1u << modifier);
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
            if (keycode == 0)
                continue;
            map.keycodes.insert(keycode);
            map.used |= bit;
            const std::vector<xkb_keysym_t> keysyms = keysymsOf(keycode);
            if (holdsAny(keysyms, {XKB_KEY_Alt_L, XKB_KEY_Alt_R}))
                map.alt |= bit;
            if (holdsAny(keysyms, {XKB_KEY_Super_L, XKB_KEY_Super_R}))
                map.super |= bit;
            if (holdsAny(keysyms, {XKB_KEY_Num_Lock}))
                map.numLock |= bit;
        }
    }
    return map;
}

quint64 X11ModifierMap::flags(uint16_t state) const {
    quint64 flags = 0;
    if (state & XCB_MOD_MASK_SHIFT)
        flags |= ModifierFlag::Shift;
    if (state & XCB_MOD_MASK_LOCK)
        flags |= ModifierFlag::CapsLock;
    if (state & XCB_MOD_MASK_CONTROL)
        flags |= ModifierFlag::Command;
    if (state & super)
        flags |= ModifierFlag::Control;
    if (state & alt)
        flags |= ModifierFlag::Option;
    if (state & numLock)
        flags |= ModifierFlag::NumLock;
    return flags;
}

std::optional<uint16_t> X11ModifierMap::state(quint64 flags) const {
    const struct {
        quint64 flag;
        uint16_t modifier;
    } mapping[] = {{ModifierFlag::Shift, XCB_MOD_MASK_SHIFT},
                   {ModifierFlag::Command, XCB_MOD_MASK_CONTROL},
                   {ModifierFlag::Control, super},
                   {ModifierFlag::Option, alt}};
    uint16_t state = 0;
    for (const auto& entry : mapping) {
        if (!(flags & entry.flag))
            continue;
        if (entry.modifier == 0)
            return std::nullopt;
        state |= entry.modifier;
    }
    return state;
}

std::vector<uint16_t> X11ModifierMap::lockVariants() const {
    std::vector<uint16_t> variants = {0, XCB_MOD_MASK_LOCK};
    if (numLock)
        variants.insert(variants.end(), {numLock, uint16_t(numLock | XCB_MOD_MASK_LOCK)});
    return variants;
}
