#pragma once

#include "Platform/Input/EventTapScope.h"
#include "Platform/Input/InputEvent.h"

#include <functional>

class EventTapChain;

// One keyboard tap: it sees the key presses of its scope before any application does and
// decides for each whether it is swallowed or passed on. Taps are made by an EventTapChain,
// start disabled, and leave the chain when destroyed. Callbacks run on the main thread.
class EventTap {
public:
    enum class Result { pass, swallow };
    // Called with keyDown for each press in scope, or with tapDisabled (and an empty event,
    // whose result is ignored) when the system stopped the tap.
    using Callback = std::function<Result(InputEventType type, const InputEvent& event)>;

    ~EventTap();
    EventTap(const EventTap&) = delete;
    EventTap& operator=(const EventTap&) = delete;

    // Enabling fails silently while the system offers no taps: isEnabled() stays false.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled; }

private:
    friend class EventTapChain;
    EventTap(EventTapChain* chain, EventTapScope scope, Callback callback);

    EventTapChain* chain;
    EventTapScope tapScope;
    Callback callback;
    bool enabled = false;
};
