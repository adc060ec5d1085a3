#include "WaylandSyntheticEvents.h"

#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"
#include "Platform/Wayland/RemoteDesktopPortal.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

std::optional<quint32> keysymFor(quint16 keyCode) {
    switch (keyCode) {
    case VirtualKey::V:
        return XKB_KEY_v;
    case VirtualKey::Return:
        return XKB_KEY_Return;
    case VirtualKey::Tab:
        return XKB_KEY_Tab;
    case VirtualKey::Space:
        return XKB_KEY_space;
    case VirtualKey::Delete:
        return XKB_KEY_BackSpace;
    case VirtualKey::Escape:
        return XKB_KEY_Escape;
    default:
        return std::nullopt;
    }
}

// Command is Ctrl, Control is Super, Option is Alt.
std::vector<quint32> modifierKeysyms(quint64 flags) {
    std::vector<quint32> keysyms;
    for (const auto& [flag, keysym] : {std::pair{ModifierFlag::Command, XKB_KEY_Control_L},
                                       std::pair{ModifierFlag::Control, XKB_KEY_Super_L},
                                       std::pair{ModifierFlag::Option, XKB_KEY_Alt_L},
                                       std::pair{ModifierFlag::Shift, XKB_KEY_Shift_L}}) {
        if (flags & flag)
            keysyms.push_back(keysym);
    }
    return keysyms;
}

} // namespace

WaylandSyntheticEvents::WaylandSyntheticEvents(std::shared_ptr<RemoteDesktopPortal> portal)
    : portal(std::move(portal)) {}

bool WaylandSyntheticEvents::postKey(quint16 keyCode, quint64 modifierFlags) {
    const std::optional<quint32> key = keysymFor(keyCode);
    if (!key || !isGranted())
        return false;
    const std::vector<quint32> modifiers = modifierKeysyms(modifierFlags);
    bool sent = true;
    for (const quint32 modifier : modifiers)
        sent = portal->sendKeysym(modifier, true) && sent;
    sent = portal->sendKeysym(*key, true) && portal->sendKeysym(*key, false) && sent;
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
        sent = portal->sendKeysym(*modifier, false) && sent;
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
