#pragma once

#include "Platform/Desktop/Compositor.h"
#include "Platform/Desktop/Pasteboard.h"
#include "Platform/Desktop/WindowBackground.h"
#include "Platform/Desktop/Workspace.h"

#include <memory>

// The desktop services of one windowing system, chosen once at start-up and installed for the
// whole process.
class DesktopPlatform {
public:
    struct Services {
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<Compositor> compositor;
        std::shared_ptr<WindowBackground> windowBackground;
        std::shared_ptr<Pasteboard> pasteboard;
    };

    explicit DesktopPlatform(Services services);
    // Where no display can be reached: no applications, no compositing, no native backgrounds;
    // the pasteboard is Qt's clipboard, which works on any Qt platform.
    static std::unique_ptr<DesktopPlatform> createUnavailable();

    Workspace& workspace() { return *services.workspace; }
    Compositor& compositor() { return *services.compositor; }
    WindowBackground& windowBackground() { return *services.windowBackground; }
    Pasteboard& pasteboard() { return *services.pasteboard; }
    // The services this platform was made with, for tests that drive their own implementations.
    const Services& backends() const { return services; }

    // Main thread only, with the application object in place: install before the first use.
    // The platform goes with the application object.
    static void install(std::unique_ptr<DesktopPlatform> platform);
    // The installed platform. Using it before one is installed is a programming error: it logs
    // and aborts.
    static DesktopPlatform& current();

private:
    Services services;
};
