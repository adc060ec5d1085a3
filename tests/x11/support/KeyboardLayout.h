#pragma once

#include <QString>

// The X server's keyboard layouts, set as a user sets them (setxkbmap), with one of them
// locked as the active group.
class KeyboardLayout {
public:
    // `layouts` as setxkbmap takes them, e.g. "ru,us"; `group` counts from 0.
    static bool use(const QString& layouts, int group = 0);
};
