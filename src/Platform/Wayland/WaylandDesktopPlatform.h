#pragma once

#include "Platform/Desktop/DesktopPlatform.h"

#include <memory>

// The desktop services of a Wayland session. Our windows carry the app_id "marblequill", which
// compositor rules match.
class WaylandDesktopPlatform {
public:
    static constexpr const char* appId = "marblequill";

    static std::unique_ptr<DesktopPlatform> create();
};
