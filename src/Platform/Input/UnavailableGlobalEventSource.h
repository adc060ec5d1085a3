#pragma once

#include "Platform/Input/GlobalEventSource.h"

// Where the session reports no presses sent to others: monitors never start.
class UnavailableGlobalEventSource : public GlobalEventSource {
public:
    bool start(Sink sink) override;
    void stop() override;
};
