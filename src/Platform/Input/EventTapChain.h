#pragma once

#include "Platform/Input/EventTap.h"

#include <memory>
#include <vector>

class EventTapBackend;

// All taps of the process in one chain, newest at the head. A press goes to the enabled taps
// whose scope contains it, head first, until one swallows it; a press every tap passes goes on
// to its application unchanged.
class EventTapChain {
public:
    explicit EventTapChain(EventTapBackend& backend);
    ~EventTapChain();
    EventTapChain(const EventTapChain&) = delete;
    EventTapChain& operator=(const EventTapChain&) = delete;

    // A new, disabled tap at the head of the chain; null when the system grants no taps, or none
    // for this scope.
    std::unique_ptr<EventTap> createTap(const EventTapScope& scope, EventTap::Callback callback);

    // For the backend: the verdict of the chain on one key press.
    EventTap::Result dispatch(const InputEvent& keyDown);
    // For the backend: the system stopped delivering presses; every enabled tap is disabled
    // and told so.
    void reportDisabled();
    // See EventTapBackend::separateHeldModifiers.
    void separateHeldModifiers();

private:
    friend class EventTap;
    void setEnabled(EventTap* tap, bool enabled);
    void remove(EventTap* tap);
    bool contains(const EventTap* tap) const;
    void updateWatchedScopes();

    EventTapBackend& backend;
    std::vector<EventTap*> taps; // head first
};
