#pragma once

#include <QString>

#include <optional>

// Per-user folders, the Linux counterparts of the Application Support and Caches directories.
class Paths {
public:
    // ~/.local/share (XDG_DATA_HOME); absent when no per-user data folder can be determined.
    static std::optional<QString> applicationSupport();
    // ~/.cache (XDG_CACHE_HOME); absent when none can be determined.
    static std::optional<QString> caches();
};
