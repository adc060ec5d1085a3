#pragma once

#include <QByteArray>

// A keyboard map in the XKB text format, written key by key: each key has one symbol, and a
// modifier key its modifier. Types and compatibility are XKB's complete sets.
class WaylandKeymapText {
public:
    // `keysym` is an XKB keysym name ("v", "Control_L", "U1F600"); `modifier`, when given, the
    // real modifier the key sets ("Control", "Shift", "Mod1").
    void addKey(quint32 evdevCode, const QByteArray& keysym, const char* modifier = nullptr);
    // The whole map, without a terminating zero.
    QByteArray text() const;

private:
    QByteArray keycodes;
    QByteArray symbols;
};
