#pragma once

#include "Models/Manifest.h"
#include "Platform/Foundation/SelfCheckResult.h"

#include <QUrl>

#include <chrono>
#include <optional>

// Asks the data service for its manifest as the picker's start does, with a short timeout: does
// it answer, and with which catalogue. Without an answer, a cached catalogue stands in for it
// and the service is then no longer required.
class DataServiceCheck {
public:
    struct Outcome {
        SelfCheckResult result;
        // The served catalogue, else the cached one; absent when neither could be read.
        std::optional<Manifest> manifest;
    };

    // Main thread, with the application object in place; waits in an event loop of its own.
    static Outcome run(const QUrl& baseURL, const std::optional<QString>& cacheDirectory,
                       std::chrono::milliseconds timeout);

private:
    static std::optional<Manifest> cachedManifest(const std::optional<QString>& cacheDirectory);
};
