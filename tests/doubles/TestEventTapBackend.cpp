#include "doubles/TestEventTapBackend.h"

#include "Platform/Input/EventTapChain.h"

#include <algorithm>

void TestEventTapBackend::attach(EventTapChain& tapChain) {
    chain = &tapChain;
}

void TestEventTapBackend::watch(const std::vector<EventTapScope>& scopes) {
    watched = scopes;
}

EventTap::Result TestEventTapBackend::press(const InputEvent& keyDown) {
    const bool inScope =
        std::any_of(watched.begin(), watched.end(),
                    [&](const EventTapScope& scope) { return scope.contains(keyDown); });
    if (!chain || !inScope)
        return EventTap::Result::pass;
    return chain->dispatch(keyDown);
}

void TestEventTapBackend::stopTaps() {
    if (chain)
        chain->reportDisabled();
}
