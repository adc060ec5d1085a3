#include "doubles/TestGlobalEventSource.h"

bool TestGlobalEventSource::start(Sink eventSink) {
    if (!available)
        return false;
    sink = std::move(eventSink);
    return true;
}

void TestGlobalEventSource::send(const InputEvent& event) {
    if (sink)
        sink(event);
}
