#pragma once

#include "Platform/Input/InputEvent.h"

// The key presses a tap asks to see: one shortcut (a key code with the modifiers that must be
// held and those that must not be), or every key. Lock states never change a match.
class EventTapScope {
public:
    static EventTapScope shortcut(quint16 keyCode, quint64 requiredFlags, quint64 forbiddenFlags);
    static EventTapScope allKeys();

    bool isAllKeys() const { return everyKey; }
    quint16 keyCode() const { return key; }
    quint64 requiredFlags() const { return required; }

    bool contains(const InputEvent& keyDown) const;

    bool operator==(const EventTapScope&) const = default;

private:
    EventTapScope(bool everyKey, quint16 key, quint64 required, quint64 forbidden);

    bool everyKey;
    quint16 key;
    quint64 required;
    quint64 forbidden;
};
