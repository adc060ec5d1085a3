#include "UnavailableEventTapBackend.h"

bool UnavailableEventTapBackend::isAvailable() const {
    return false;
}

void UnavailableEventTapBackend::attach(EventTapChain&) {}

void UnavailableEventTapBackend::watch(const std::vector<EventTapScope>&) {}
