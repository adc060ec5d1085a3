#pragma once

#include <QtGlobal>

// Key presses made up by this process and sent into the session as if typed.
class SyntheticEvents {
public:
    virtual ~SyntheticEvents() = default;

    // Holds the modifier keys of `modifierFlags`, presses and releases the key, then lets go
    // of the modifiers. False when the key or the system's event posting is unavailable.
    virtual bool postKey(quint16 keyCode, quint64 modifierFlags) = 0;
};
