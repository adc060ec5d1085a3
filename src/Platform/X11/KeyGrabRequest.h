#pragma once

#include <cstdint>
#include <set>

// The passive grabs one key code needs: on every modifier combination, or on some.
struct KeyGrabRequest {
    bool anyModifier = false;
    // With anyModifier: the modifiers the keyboard has. Where another client holds some
    // combination, every combination of these is taken one by one instead.
    uint16_t keyboardModifiers = 0;
    // Of those, the ones shortcuts are made with (Ctrl and Super): combinations holding one of
    // them are not waited for when taken one by one.
    uint16_t shortcutModifiers = 0;
    std::set<uint16_t> modifiers;
    // Whether each press freezes the keyboard until it is answered, so that it can still be
    // passed on; a press that is always swallowed needs no freezing.
    bool synchronous = false;

    bool operator==(const KeyGrabRequest&) const = default;
};
