#pragma once

#include "Platform/Input/EventTapBackend.h"

// Wayland gives clients no global key grabs. A shortcut tap is served by the desktop instead:
// its own binding runs `marblequill --toggle`. Keys for the panel reach it because it takes
// the keyboard focus, so taps on every key are refused.
class WaylandShortcutTaps : public EventTapBackend {
public:
    bool isAvailable() const override { return true; }
    bool canWatch(const EventTapScope& scope) const override { return !scope.isAllKeys(); }
    void attach(EventTapChain&) override {}
    void watch(const std::vector<EventTapScope>&) override {}
};
