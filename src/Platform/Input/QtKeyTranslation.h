#pragma once

#include "Platform/Input/InputEvent.h"

class QKeyEvent;

// Qt's description of a key press in the virtual key codes and modifier flags of this system.
class QtKeyTranslation {
public:
    static InputEvent keyDown(const QKeyEvent& event);
    static quint16 virtualKey(int qtKey);
    static quint64 modifierFlags(Qt::KeyboardModifiers modifiers);
    // Modifier keys change the state of other presses; they are no key presses of their own.
    static bool isModifierKey(int qtKey);
};
