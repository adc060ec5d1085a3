#include "WaylandChordKeymap.h"

#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"
#include "Platform/Wayland/WaylandKeymapText.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>

namespace {

struct KeyOfKeyboard {
    quint16 virtualKey;
    quint32 evdevCode;
    const char* keysym;
};

constexpr std::array kKeys{KeyOfKeyboard{VirtualKey::V, KEY_V, "v"},
                           KeyOfKeyboard{VirtualKey::Return, KEY_ENTER, "Return"},
                           KeyOfKeyboard{VirtualKey::Tab, KEY_TAB, "Tab"},
                           KeyOfKeyboard{VirtualKey::Space, KEY_SPACE, "space"},
                           KeyOfKeyboard{VirtualKey::Delete, KEY_BACKSPACE, "BackSpace"},
                           KeyOfKeyboard{VirtualKey::Escape, KEY_ESC, "Escape"}};

// The real modifiers' masks are fixed by their order in XKB: Shift, Lock, Control, Mod1..Mod5.
struct ModifierKey {
    quint64 flag;
    quint32 evdevCode;
    const char* keysym;
    const char* modifier;
    quint32 mask;
};

constexpr std::array kModifiers{
    ModifierKey{ModifierFlag::Command, KEY_LEFTCTRL, "Control_L", "Control", 1u << 2},
    ModifierKey{ModifierFlag::Control, KEY_LEFTMETA, "Super_L", "Mod4", 1u << 6},
    ModifierKey{ModifierFlag::Option, KEY_LEFTALT, "Alt_L", "Mod1", 1u << 3},
    ModifierKey{ModifierFlag::Shift, KEY_LEFTSHIFT, "Shift_L", "Shift", 1u << 0}};

const KeyOfKeyboard* keyFor(quint16 virtualKey) {
    const auto found = std::find_if(kKeys.begin(), kKeys.end(), [&](const KeyOfKeyboard& key) {
        return key.virtualKey == virtualKey;
    });
    return found == kKeys.end() ? nullptr : found;
}

} // namespace

std::optional<WaylandChordKeymap> WaylandChordKeymap::forKey(quint16 virtualKey,
                                                             quint64 modifierFlags) {
    const KeyOfKeyboard* key = keyFor(virtualKey);
    if (!key)
        return std::nullopt;
    return WaylandChordKeymap(key->evdevCode, key->keysym, modifierFlags);
}

std::optional<quint32> WaylandChordKeymap::evdevCodeFor(quint16 virtualKey) {
    const KeyOfKeyboard* key = keyFor(virtualKey);
    return key ? std::optional(key->evdevCode) : std::nullopt;
}

std::vector<quint32> WaylandChordKeymap::modifierKeysFor(quint64 modifierFlags) {
    std::vector<quint32> keys;
    for (const ModifierKey& modifier : kModifiers) {
        if (modifierFlags & modifier.flag)
            keys.push_back(modifier.evdevCode);
    }
    return keys;
}

WaylandChordKeymap::WaylandChordKeymap(quint32 key, const char* keysym, quint64 modifierFlags)
    : modifiers(modifierKeysFor(modifierFlags))
    , mainKey(key) {
    WaylandKeymapText keymap;
    keymap.addKey(key, keysym);
    for (const ModifierKey& modifier : kModifiers) {
        if (!(modifierFlags & modifier.flag))
            continue;
        heldMask |= modifier.mask;
        keymap.addKey(modifier.evdevCode, modifier.keysym, modifier.modifier);
    }
    keymapText = keymap.text();
}
