#pragma once

#include "Platform/Input/InputEvent.h"

#include <functional>

// Key and mouse presses anywhere in the session, as the windowing system reports them, or where
// it reports none sent to others, the keyboard focus leaving this application. They are only
// seen, never consumed. Events reach the sink on the main thread.
class GlobalEventSource {
public:
    using Sink = std::function<void(const InputEvent&)>;

    virtual ~GlobalEventSource() = default;

    // False when the system reports no such events.
    virtual bool start(Sink sink) = 0;
    virtual void stop() = 0;
};
