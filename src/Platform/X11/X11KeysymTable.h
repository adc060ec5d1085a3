#pragma once

#include <QtGlobal>

#include <xkbcommon/xkbcommon.h>

// Keysyms in the virtual key codes of this system. A key is known by the keysym of its base
// level, so Shift-1 is still the 1 key and a letter key is the same with Caps Lock.
class X11KeysymTable {
public:
    static quint16 virtualKey(xkb_keysym_t keysym);
    // The keysym a virtual key types at its base level; NoSymbol for Unknown.
    static xkb_keysym_t keysym(quint16 virtualKey);
    // Modifier keys: they change the state of other presses and are never presses themselves.
    static bool isModifier(xkb_keysym_t keysym);
};
