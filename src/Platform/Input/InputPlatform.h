#pragma once

#include "Platform/Input/Accessibility.h"
#include "Platform/Input/EventMonitor.h"
#include "Platform/Input/EventTapBackend.h"
#include "Platform/Input/EventTapChain.h"
#include "Platform/Input/GlobalEventSource.h"
#include "Platform/Input/SyntheticEvents.h"
#include "Platform/Input/TextTyping.h"

#include <memory>

// The input services of one windowing system, chosen once at start-up and installed for the
// whole process.
class InputPlatform {
public:
    struct Services {
        std::shared_ptr<EventTapBackend> eventTapBackend;
        std::shared_ptr<GlobalEventSource> globalEventSource;
        std::shared_ptr<SyntheticEvents> syntheticEvents;
        std::shared_ptr<Accessibility> accessibility;
        // Where the system offers it; without, text reaches other applications by pasting.
        std::shared_ptr<TextTyping> textTyping = nullptr;
    };

    explicit InputPlatform(Services services);
    // For systems that offer no input services: taps, monitors and posting refused, with
    // `accessibility` saying why.
    static std::unique_ptr<InputPlatform>
    createUnavailable(std::shared_ptr<Accessibility> accessibility);

    EventTapChain& eventTaps() { return tapChain; }
    EventMonitor& eventMonitor() { return monitor; }
    SyntheticEvents& syntheticEvents() { return *services.syntheticEvents; }
    Accessibility& accessibility() { return *services.accessibility; }
    TextTyping& textTyping() { return *services.textTyping; }
    // The services this platform was made with, for tests that drive their own implementations.
    const Services& backends() const { return services; }

    // Main thread only, with the application object in place. Install before the first use;
    // the platform is uninstalled when the application object goes, if not before.
    static void install(std::unique_ptr<InputPlatform> platform);
    static void uninstall();
    // The installed platform. Using it before one is installed, or after it went, is a
    // programming error: it logs and aborts.
    static InputPlatform& current();

private:
    Services services;
    EventTapChain tapChain;
    EventMonitor monitor;
};
