#include "WaylandSyntheticEvents.h"

#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"
#include "Platform/Wayland/RemoteDesktopPortal.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

// Keys go as the keys of a keyboard, as the user's own would: Ctrl with the V key pastes
// whatever the layout (toolkits match shortcuts on the key), where a keysym makes the desktop
// look for a key that types it (under a Russian first layout, KDE's portal types Latin keysyms
// as other letters or not at all).
std::optional<int> evdevCodeFor(quint16 keyCode) {
    switch (keyCode) {
    case VirtualKey::V:
        return KEY_V;
    case VirtualKey::Return:
        return KEY_ENTER;
    case VirtualKey::Tab:
        return KEY_TAB;
    case VirtualKey::Space:
        return KEY_SPACE;
    case VirtualKey::Delete:
        return KEY_BACKSPACE;
    case VirtualKey::Escape:
        return KEY_ESC;
    default:
        return std::nullopt;
    }
}

// Command is Ctrl, Control is Super, Option is Alt.
std::vector<int> modifierCodes(quint64 flags) {
    std::vector<int> codes;
    for (const auto& [flag, code] : {std::pair{ModifierFlag::Command, KEY_LEFTCTRL},
                                     std::pair{ModifierFlag::Control, KEY_LEFTMETA},
                                     std::pair{ModifierFlag::Option, KEY_LEFTALT},
                                     std::pair{ModifierFlag::Shift, KEY_LEFTSHIFT}}) {
        if (flags & flag)
            codes.push_back(code);
    }
    return codes;
}

} // namespace

WaylandSyntheticEvents::WaylandSyntheticEvents(std::shared_ptr<RemoteDesktopPortal> portal)
    : portal(std::move(portal)) {}

bool WaylandSyntheticEvents::postKey(quint16 keyCode, quint64 modifierFlags) {
    const std::optional<int> key = evdevCodeFor(keyCode);
    if (!key || !isGranted())
        return false;
    const std::vector<int> modifiers = modifierCodes(modifierFlags);
    bool sent = true;
    for (const int modifier : modifiers)
        sent = portal->sendKeycode(modifier, true) && sent;
    sent = portal->sendKeycode(*key, true) && portal->sendKeycode(*key, false) && sent;
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
        sent = portal->sendKeycode(*modifier, false) && sent;
    return sent;
}

bool WaylandSyntheticEvents::typeText(const QString& text) {
    if (!isGranted())
        return false;
    bool sent = true;
    for (const char32_t codePoint : text.toUcs4()) {
        const quint32 keysym = xkb_utf32_to_keysym(codePoint);
        sent = portal->sendKeysym(keysym, true) && portal->sendKeysym(keysym, false) && sent;
    }
    return sent;
}

bool WaylandSyntheticEvents::isGranted() const {
    return portal && portal->state() == RemoteDesktopPortal::State::granted;
}

QString WaylandSyntheticEvents::mechanism() const {
    return QStringLiteral("RemoteDesktop portal");
}
