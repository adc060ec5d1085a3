#pragma once

#include "Platform/Input/EventTapBackend.h"
#include "Platform/Wayland/GlobalShortcutsPortal.h"

#include <QDBusConnection>

#include <optional>

// Wayland gives clients no global key grabs. A shortcut tap is served by the desktop instead:
// through the GlobalShortcuts portal where the desktop offers it, and always by the desktop's
// own binding running `marblequill --toggle`. Keys for the panel reach it because it takes the
// keyboard focus, so taps on every key are refused.
class WaylandShortcutTaps : public EventTapBackend {
public:
    explicit WaylandShortcutTaps(QDBusConnection bus);

    bool isAvailable() const override { return true; }
    bool canWatch(const EventTapScope& scope) const override { return !scope.isAllKeys(); }
    void attach(EventTapChain& chain) override { taps = &chain; }
    void watch(const std::vector<EventTapScope>& scopes) override;

private:
    void deliverShortcut();

    GlobalShortcutsPortal portal;
    EventTapChain* taps = nullptr;
    // The shortcut being watched; the portal's presses reach the taps as this key.
    std::optional<EventTapScope> shortcut;
};
