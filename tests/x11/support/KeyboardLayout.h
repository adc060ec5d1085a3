#pragma once

#include <QString>

// The X server's keyboard layouts, set as a user sets them (setxkbmap), and the active one.
// Destroying it sets the US layout again.
class KeyboardLayout {
public:
    KeyboardLayout() = default;
    ~KeyboardLayout();
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

    // e.g. "ru,us"; the first layout is active afterwards.
    bool set(const QString& layouts);
    // Locks the layout group `group` (0 for the first layout) and waits until it is active.
    bool activate(int group);
    static int activeGroup();

private:
    static void settle();
};
