#pragma once

#include <QString>
#include <QtGlobal>

// Key presses made up by this process and sent into the session as if typed. Both operations
// work whatever keyboard layouts the session has and whichever of them is active.
class SyntheticEvents {
public:
    virtual ~SyntheticEvents() = default;

    // Holds the modifier keys of `modifierFlags`, presses and releases the key, then lets go
    // of the modifiers. `keyCode` is a virtual key: V is the key that types "v", so Command-V
    // pastes also while a layout without Latin letters is active. False when the key or the
    // system's event posting is unavailable.
    virtual bool postKey(quint16 keyCode, quint64 modifierFlags) = 0;

    // Types `text` as key strokes, one press and release for each character, in order, with
    // Shift where the character needs it; a character no key of the active layout types is
    // typed all the same (on X11 through a key code lent to it for the stroke). Keys posted
    // after this call arrive after the text. False, with nothing typed, when the system's
    // event posting is unavailable.
    virtual bool typeText(const QString& text) = 0;

    // What sends the keys, for the log: "XTEST", "virtual keyboard", "RemoteDesktop portal".
    virtual QString mechanism() const = 0;
};
