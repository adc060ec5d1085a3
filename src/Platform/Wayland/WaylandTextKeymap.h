#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

// A keyboard map made for a text: one key per distinct code point, whose only symbol is that
// code point. Pressing the keys in order types the text, joiners, variation selectors and skin
// tone modifiers included, whatever layout the user has.
class WaylandTextKeymap {
public:
    // Key codes that evdev leaves unassigned, so that no keyboard has them and no application
    // takes them for a real key (a browser made Escape of code 1). All are below 248, the last
    // that X clients under Xwayland receive.
    static constexpr std::array<quint32, 6> unassignedEvdevCodes{84, 195, 196, 197, 198, 199};

    // The maps that type `text` used one after the other, in order: a text with more distinct
    // code points than there are unassigned codes needs more than one.
    static std::vector<WaylandTextKeymap> forText(const QString& text);

    // The map in the XKB text format, without a terminating zero.
    const QByteArray& keymap() const { return keymapText; }
    // The keys to press, in order, as evdev codes (XKB key codes less 8).
    const std::vector<quint32>& keys() const { return keySequence; }

private:
    WaylandTextKeymap(const std::vector<char32_t>& codePoints, std::vector<quint32> keys);

    QByteArray keymapText;
    std::vector<quint32> keySequence;
};
