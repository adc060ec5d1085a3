#pragma once

#include <vector>

// Key codes pressed through XTEST as they are, in the active layout group, as a keyboard
// sends them (xdotool switches the group for the keys it sends).
class KeyStrokes {
public:
    // Presses and releases each key code in turn.
    static bool strike(const std::vector<int>& keycodes);
    // Holds each key code down in turn, then lets go of them in reverse: a shortcut.
    static bool chord(const std::vector<int>& keycodes);
};
