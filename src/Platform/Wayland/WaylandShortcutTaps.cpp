#include "WaylandShortcutTaps.h"

#include "Platform/Input/EventTapChain.h"

WaylandShortcutTaps::WaylandShortcutTaps(QDBusConnection bus)
    : portal(std::move(bus), [this] { deliverShortcut(); }) {}

// The desktop keeps a binding for the whole session, so it is asked for once and stays.
void WaylandShortcutTaps::watch(const std::vector<EventTapScope>& scopes) {
    shortcut.reset();
    for (const EventTapScope& scope : scopes) {
        if (!scope.isAllKeys())
            shortcut = scope;
    }
    if (shortcut)
        portal.bind();
}

void WaylandShortcutTaps::deliverShortcut() {
    if (!taps || !shortcut)
        return;
    taps->dispatch(InputEvent{InputEventType::keyDown, shortcut->keyCode(),
                              shortcut->requiredFlags(), std::nullopt});
}
