#pragma once

#include "Platform/Input/EventTap.h"
#include "Platform/Input/EventTapBackend.h"

// Taps without a windowing system: tests press keys through it and see what is watched.
class TestEventTapBackend : public EventTapBackend {
public:
    bool isAvailable() const override { return available; }
    void attach(EventTapChain& chain) override;
    void watch(const std::vector<EventTapScope>& scopes) override;

    void setAvailable(bool isAvailable) { available = isAvailable; }
    const std::vector<EventTapScope>& watchedScopes() const { return watched; }
    // A key press as the system would deliver it; returns the chain's verdict.
    EventTap::Result press(const InputEvent& keyDown);
    // The system stops the taps (as when it found a tap too slow); with setAvailable(false)
    // first, as when its connection is lost.
    void stopTaps();

private:
    EventTapChain* chain = nullptr;
    std::vector<EventTapScope> watched;
    bool available = true;
};
