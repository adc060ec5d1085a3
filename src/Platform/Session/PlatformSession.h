#pragma once

// The windowing system this process runs on. The one place that picks the backend behind the
// input and desktop services, so that the application above never names one.
class PlatformSession {
public:
    // Before the application object exists: how the process ends when its display goes.
    static void prepare();
    // Main thread only, with the application object in place and before any service is used:
    // installs the input and desktop services for the running session.
    static void install();
};
