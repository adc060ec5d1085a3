#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

// A keyboard map for one key pressed with modifiers (Ctrl+V, Ctrl+Shift+V), each on the key
// code of the keyboard's own key: toolkits match shortcuts on the key, whatever the layout.
class WaylandChordKeymap {
public:
    // Null for a virtual key we do not send.
    static std::optional<WaylandChordKeymap> forKey(quint16 virtualKey, quint64 modifierFlags);
    // The evdev code of the keyboard's key for `virtualKey`; null for one we do not send.
    static std::optional<quint32> evdevCodeFor(quint16 virtualKey);
    // The evdev codes of the left-hand modifier keys of `modifierFlags` (Command is Ctrl,
    // Control is Super, Option is Alt), in the order they are pressed.
    static std::vector<quint32> modifierKeysFor(quint64 modifierFlags);

    // The map in the XKB text format, without a terminating zero.
    const QByteArray& keymap() const { return keymapText; }
    const std::vector<quint32>& modifierKeys() const { return modifiers; }
    quint32 key() const { return mainKey; }
    // The map's modifier state while every modifier key is held, as clients are told it.
    quint32 modifierMask() const { return heldMask; }

private:
    WaylandChordKeymap(quint32 key, const char* keysym, quint64 modifierFlags);

    QByteArray keymapText;
    std::vector<quint32> modifiers;
    quint32 mainKey;
    quint32 heldMask = 0;
};
