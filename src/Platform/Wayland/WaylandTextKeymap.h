#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// A keyboard map made for one text: one key per distinct code point, whose only symbol is that
// code point. Pressing the keys in order types the text, joiners, variation selectors and skin
// tone modifiers included, whatever layout the user has.
class WaylandTextKeymap {
public:
    explicit WaylandTextKeymap(const QString& text);

    // The map in the XKB text format, without a terminating zero.
    const QByteArray& keymap() const { return keymapText; }
    // The keys to press, in order, as evdev codes (XKB key codes less 8).
    const std::vector<quint32>& keys() const { return keySequence; }

private:
    QByteArray keymapText;
    std::vector<quint32> keySequence;
};
