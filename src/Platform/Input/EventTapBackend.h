#pragma once

#include "Platform/Input/EventTapScope.h"

#include <vector>

class EventTapChain;

// What a windowing system offers the tap chain: it watches the key presses of a set of scopes,
// asks the chain about each one and carries out the answer.
class EventTapBackend {
public:
    virtual ~EventTapBackend() = default;

    // False when the system grants no taps (no display, no keyboard access).
    virtual bool isAvailable() const = 0;
    // False for a scope this system cannot watch; taps are then refused for it alone.
    virtual bool canWatch(const EventTapScope&) const { return true; }
    // The chain to ask about each press and to tell when watching stops for good.
    virtual void attach(EventTapChain& chain) = 0;
    // From now on watch exactly these scopes: the union of what the enabled taps need.
    virtual void watch(const std::vector<EventTapScope>& scopes) = 0;
    // For a click this process took while Alt or Super is held: the focused application gets a
    // key stroke before their release, so that it does not take them for a lone tap (which
    // opens a menu bar for the keyboard). Presses the taps swallow get this from the backend.
    virtual void separateHeldModifiers() {}
};
