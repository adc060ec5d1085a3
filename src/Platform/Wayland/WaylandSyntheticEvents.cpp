#include "WaylandSyntheticEvents.h"

#include "Platform/Wayland/RemoteDesktopPortal.h"
#include "Platform/Wayland/WaylandChordKeymap.h"
#include "Platform/Wayland/WaylandTextKeymap.h"
#include "Platform/Wayland/WaylandVirtualKeyboard.h"

#include <xkbcommon/xkbcommon.h>

#include <optional>
#include <vector>

WaylandSyntheticEvents::WaylandSyntheticEvents(std::shared_ptr<WaylandVirtualKeyboard> keyboard,
                                               std::shared_ptr<RemoteDesktopPortal> portal)
    : keyboard(std::move(keyboard))
    , portal(std::move(portal)) {}

bool WaylandSyntheticEvents::postKey(quint16 keyCode, quint64 modifierFlags) {
    if (!keyboard)
        return postThroughPortal(keyCode, modifierFlags);
    const std::optional<WaylandChordKeymap> chord =
        WaylandChordKeymap::forKey(keyCode, modifierFlags);
    return chord && keyboard->press(*chord);
}

bool WaylandSyntheticEvents::typeText(const QString& text) {
    if (keyboard)
        return keyboard->type(WaylandTextKeymap::forText(text));
    if (!isGranted())
        return false;
    bool sent = true;
    for (const char32_t codePoint : text.toUcs4()) {
        const quint32 keysym = xkb_utf32_to_keysym(codePoint);
        sent = portal->sendKeysym(keysym, true) && portal->sendKeysym(keysym, false) && sent;
    }
    return sent;
}

// Keys go as the keys of a keyboard, as the user's own would: Ctrl with the V key pastes
// whatever the layout (toolkits match shortcuts on the key), where a keysym makes the desktop
// look for a key that types it (under a Russian first layout, KDE's portal types Latin keysyms
// as other letters or not at all).
bool WaylandSyntheticEvents::postThroughPortal(quint16 keyCode, quint64 modifierFlags) {
    const std::optional<quint32> key = WaylandChordKeymap::evdevCodeFor(keyCode);
    if (!key || !isGranted())
        return false;
    const std::vector<quint32> modifiers = WaylandChordKeymap::modifierKeysFor(modifierFlags);
    bool sent = true;
    for (const quint32 modifier : modifiers)
        sent = portal->sendKeycode(int(modifier), true) && sent;
    sent = portal->sendKeycode(int(*key), true) && portal->sendKeycode(int(*key), false) && sent;
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
        sent = portal->sendKeycode(int(*modifier), false) && sent;
    return sent;
}

bool WaylandSyntheticEvents::isGranted() const {
    return portal && portal->state() == RemoteDesktopPortal::State::granted;
}

QString WaylandSyntheticEvents::mechanism() const {
    return keyboard ? QStringLiteral("virtual keyboard") : QStringLiteral("RemoteDesktop portal");
}
