#include "WaylandInputPlatform.h"

#include "Platform/Wayland/RemoteDesktopPortal.h"
#include "Platform/Wayland/WaylandAccessibility.h"
#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/Wayland/WaylandFocusLossSource.h"
#include "Platform/Wayland/WaylandKeyStrokeRouter.h"
#include "Platform/Wayland/WaylandShortcutTaps.h"
#include "Platform/Wayland/WaylandSyntheticEvents.h"
#include "Platform/Wayland/WaylandTextTyping.h"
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
    auto typing = std::make_shared<WaylandTextTyping>(pasteThroughPortal ? nullptr : connection);
    const bool canType = typing->isAvailable();
    std::shared_ptr<RemoteDesktopPortal> portal;
    if (!canType) {
        portal = std::make_shared<RemoteDesktopPortal>(QDBusConnection::sessionBus());
        portal->start();
    }
    return std::make_unique<InputPlatform>(InputPlatform::Services{
        std::make_shared<WaylandShortcutTaps>(QDBusConnection::sessionBus()),
        std::make_shared<WaylandFocusLossSource>(),
        std::make_shared<WaylandKeyStrokeRouter>(std::make_shared<WaylandSyntheticEvents>(portal),
                                                 [] { return XwaylandKeyStrokes::open(); }),
        std::make_shared<WaylandAccessibility>(canType, noKeyboard(connection != nullptr), portal),
        std::move(typing)});
}
