#pragma once

#include "Platform/Input/EventTapBackend.h"

// Where the session offers no way to watch the keyboard: every tap is refused.
class UnavailableEventTapBackend : public EventTapBackend {
public:
    bool isAvailable() const override;
    void attach(EventTapChain& chain) override;
    void watch(const std::vector<EventTapScope>& scopes) override;
};
