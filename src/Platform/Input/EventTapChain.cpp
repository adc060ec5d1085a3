#include "EventTapChain.h"

#include "Platform/Input/EventTapBackend.h"

#include <algorithm>

EventTapChain::EventTapChain(EventTapBackend& backend)
    : backend(backend) {
    backend.attach(*this);
}

EventTapChain::~EventTapChain() {
    for (EventTap* tap : taps)
        tap->chain = nullptr;
    taps.clear();
    backend.watch({});
}

std::unique_ptr<EventTap> EventTapChain::createTap(const EventTapScope& scope,
                                                   EventTap::Callback callback) {
    if (!backend.isAvailable() || !backend.canWatch(scope))
        return nullptr;
    std::unique_ptr<EventTap> tap(new EventTap(this, scope, std::move(callback)));
    taps.insert(taps.begin(), tap.get());
    return tap;
}

EventTap::Result EventTapChain::dispatch(const InputEvent& keyDown) {
    // Callbacks may add or remove taps; walk the chain as it was when the press arrived.
    const std::vector<EventTap*> snapshot = taps;
    for (EventTap* tap : snapshot) {
        if (!contains(tap) || !tap->enabled || !tap->tapScope.contains(keyDown))
            continue;
        if (tap->callback(InputEventType::keyDown, keyDown) == EventTap::Result::swallow)
            return EventTap::Result::swallow;
    }
    return EventTap::Result::pass;
}

void EventTapChain::reportDisabled() {
    std::vector<EventTap*> stopped;
    for (EventTap* tap : taps) {
        if (tap->enabled)
            stopped.push_back(tap);
        tap->enabled = false;
    }
    updateWatchedScopes();
    for (EventTap* tap : stopped) {
        if (contains(tap))
            tap->callback(InputEventType::tapDisabled, InputEvent{});
    }
}

void EventTapChain::setEnabled(EventTap* tap, bool enabled) {
    const bool enable = enabled && backend.isAvailable();
    if (tap->enabled == enable)
        return;
    tap->enabled = enable;
    updateWatchedScopes();
}

void EventTapChain::remove(EventTap* tap) {
    const bool wasEnabled = tap->enabled;
    taps.erase(std::remove(taps.begin(), taps.end(), tap), taps.end());
    if (wasEnabled)
        updateWatchedScopes();
}

bool EventTapChain::contains(const EventTap* tap) const {
    return std::find(taps.begin(), taps.end(), tap) != taps.end();
}

void EventTapChain::updateWatchedScopes() {
    std::vector<EventTapScope> scopes;
    for (const EventTap* tap : taps) {
        if (tap->enabled && std::find(scopes.begin(), scopes.end(), tap->tapScope) == scopes.end())
            scopes.push_back(tap->tapScope);
    }
    backend.watch(scopes);
}

void EventTapChain::separateHeldModifiers() {
    backend.separateHeldModifiers();
}
