#pragma once

#include "Platform/Foundation/SelfCheckResult.h"

#include <QString>
#include <QUrl>

#include <chrono>

// Reads the update feed as "Check for Updates..." does: does it answer, and what does it say of
// the running version.
class UpdateFeedCheck {
public:
    // Main thread, with the application object in place; waits in an event loop of its own.
    static SelfCheckResult run(const QUrl& feedURL, const QString& runningVersion,
                               std::chrono::milliseconds timeout);
};
