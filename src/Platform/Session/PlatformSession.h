#pragma once

#include "Platform/Foundation/SelfCheckResult.h"
#include "Platform/Input/EventTapScope.h"

#include <vector>

// The windowing system this process runs on. The one place that picks the backend behind the
// input and desktop services, so that the application above never names one.
class PlatformSession {
public:
    // Before the application object exists: how the process ends when its display goes.
    static void prepare();
    // Main thread only, with the application object in place and before any service is used:
    // installs the input and desktop services for the running session.
    static void install();
    // Whether the session's display answers; callable before the application object exists.
    static bool canReachDisplay();
    // What the picker needs of the session, one result each, for the self-check; `hotkey` is
    // tried as the picker grabs it. Main thread, with the application object in place.
    static std::vector<SelfCheckResult> check(const EventTapScope& hotkey,
                                              const QString& hotkeyName);
};
