#include "EventTapScope.h"

#include "Platform/Input/ModifierFlag.h"

EventTapScope::EventTapScope(bool everyKey, quint16 key, quint64 required, quint64 forbidden)
    : everyKey(everyKey)
    , key(key)
    , required(required & ~ModifierFlag::Locks)
    , forbidden(forbidden & ~ModifierFlag::Locks) {}

EventTapScope EventTapScope::shortcut(quint16 keyCode, quint64 requiredFlags,
                                      quint64 forbiddenFlags) {
    return EventTapScope(false, keyCode, requiredFlags, forbiddenFlags);
}

EventTapScope EventTapScope::allKeys() {
    return EventTapScope(true, 0, 0, 0);
}

bool EventTapScope::contains(const InputEvent& keyDown) const {
    if (keyDown.type != InputEventType::keyDown)
        return false;
    if (everyKey)
        return true;
    return keyDown.keyCode == key && (keyDown.modifierFlags & required) == required &&
           (keyDown.modifierFlags & forbidden) == 0;
}
