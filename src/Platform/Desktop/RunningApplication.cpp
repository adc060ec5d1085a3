#include "RunningApplication.h"

RunningApplication::RunningApplication(std::optional<QString> bundleIdentifier,
                                       std::optional<QString> localizedName,
                                       qint64 processIdentifier, quint64 window)
    : identifier(std::move(bundleIdentifier))
    , name(std::move(localizedName))
    , pid(processIdentifier)
    , windowHandle(window) {}
