#include "EventTap.h"

#include "Platform/Input/EventTapChain.h"

EventTap::EventTap(EventTapChain* chain, EventTapScope scope, Callback callback)
    : chain(chain)
    , tapScope(scope)
    , callback(std::move(callback)) {}

EventTap::~EventTap() {
    if (chain)
        chain->remove(this);
}

void EventTap::setEnabled(bool enable) {
    if (chain)
        chain->setEnabled(this, enable);
}
