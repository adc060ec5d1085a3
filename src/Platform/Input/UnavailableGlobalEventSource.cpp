#include "UnavailableGlobalEventSource.h"

bool UnavailableGlobalEventSource::start(Sink) {
    return false;
}

void UnavailableGlobalEventSource::stop() {}
