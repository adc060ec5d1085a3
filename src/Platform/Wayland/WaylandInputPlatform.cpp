#include "WaylandInputPlatform.h"

#include "Platform/Wayland/RemoteDesktopPortal.h"
#include "Platform/Wayland/WaylandAccessibility.h"
#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/Wayland/WaylandFocusLossSource.h"
#include "Platform/Wayland/WaylandKeyStrokeRouter.h"
#include "Platform/Wayland/WaylandShortcutTaps.h"
#include "Platform/Wayland/WaylandSyntheticEvents.h"
#include "Platform/Wayland/WaylandTextTyping.h"
#include "Platform/Wayland/WaylandVirtualKeyboard.h"
#include "Platform/X11/XwaylandKeyStrokes.h"

namespace {

QString noKeyboard(bool connected) {
    return connected ? QStringLiteral("the compositor offers no virtual keyboard")
                     : QStringLiteral("no Wayland compositor answered");
}

} // namespace

// Without a virtual keyboard, the desktop's RemoteDesktop portal pastes: its permission is asked
// for at start-up, so that the answer is there by the first choice. X11 applications that take
// no paste key get their text through Xwayland.
std::unique_ptr<InputPlatform> WaylandInputPlatform::create(const QByteArray& displayName,
                                                            bool pasteThroughPortal) {
    std::shared_ptr<WaylandConnection> connection = WaylandConnection::open(displayName);
    // The keyboard joins the seat at start-up, so that the compositor has long set it up when
    // the first text arrives.
    const std::shared_ptr<WaylandVirtualKeyboard> keyboard =
        pasteThroughPortal ? nullptr : WaylandVirtualKeyboard::create(connection);
    const bool canType = keyboard != nullptr;
    std::shared_ptr<RemoteDesktopPortal> portal;
    if (!canType) {
        portal = std::make_shared<RemoteDesktopPortal>(QDBusConnection::sessionBus());
        portal->start();
    }
    return std::make_unique<InputPlatform>(InputPlatform::Services{
        std::make_shared<WaylandShortcutTaps>(QDBusConnection::sessionBus()),
        std::make_shared<WaylandFocusLossSource>(),
        std::make_shared<WaylandKeyStrokeRouter>(
            std::make_shared<WaylandSyntheticEvents>(keyboard, portal),
            [] { return XwaylandKeyStrokes::open(); }),
        std::make_shared<WaylandAccessibility>(canType, noKeyboard(connection != nullptr), portal),
        std::make_shared<WaylandTextTyping>(keyboard)});
}
