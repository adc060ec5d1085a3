#pragma once

#include <cstdint>
#include <set>

// The passive grabs one key code needs: on every modifier combination, or on some.
struct KeyGrabRequest {
    bool anyModifier = false;
    std::set<uint16_t> modifiers;

    bool operator==(const KeyGrabRequest&) const = default;
};
