#pragma once

#include "Platform/Input/GlobalEventSource.h"

// Global presses made by tests.
class TestGlobalEventSource : public GlobalEventSource {
public:
    bool start(Sink eventSink) override;
    void stop() override { sink = nullptr; }

    void setAvailable(bool isAvailable) { available = isAvailable; }
    bool isRunning() const { return bool(sink); }
    void send(const InputEvent& event);

private:
    Sink sink;
    bool available = true;
};
