#include "EmojiSelectionAction.h"

#include <QGuiApplication>

EmojiSelectionAction EmojiSelectionAction::forModifiers(Qt::KeyboardModifiers modifiers) {
    return modifiers.testFlag(Qt::AltModifier) ? copy : type;
}

// Qt keeps the modifier state of the last input event it delivered, which is the one being
// handled while a click or a key is dispatched.
EmojiSelectionAction EmojiSelectionAction::forCurrentEvent() {
    return forModifiers(QGuiApplication::keyboardModifiers());
}
