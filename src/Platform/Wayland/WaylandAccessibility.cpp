#include "WaylandAccessibility.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Wayland/RemoteDesktopPortal.h"

WaylandAccessibility::WaylandAccessibility(bool virtualKeyboard, QString noKeyboard,
                                           std::shared_ptr<RemoteDesktopPortal> portal)
    : virtualKeyboard(virtualKeyboard)
    , noKeyboard(std::move(noKeyboard))
    , portal(std::move(portal)) {}

bool WaylandAccessibility::isTrusted() const {
    return virtualKeyboard || (portal && portal->state() == RemoteDesktopPortal::State::granted);
}

void WaylandAccessibility::requestTrust() {
    if (!isTrusted())
        Log::line(QStringLiteral("[Accessibility] %1").arg(obstacle()));
}

QString WaylandAccessibility::obstacle() const {
    if (isTrusted())
        return {};
    const QString unavailable =
        QStringLiteral("Typing into other applications is not available: %1").arg(noKeyboard);
    if (!portal)
        return unavailable + u'.';
    const QString portalObstacle = portal->state() == RemoteDesktopPortal::State::asking
                                       ? QStringLiteral("the RemoteDesktop portal has not "
                                                        "answered yet")
                                       : portal->obstacle();
    // Read when a choice is copied instead: a session the desktop ended is asked for again,
    // so that the next choice can type.
    portal->askAgainIfClosed();
    return QStringLiteral("%1, and %2.").arg(unavailable, portalObstacle);
}

// While the portal is still asking the user, its answer speaks for itself.
QString WaylandAccessibility::guidance() const {
    if (isTrusted() || (portal && portal->state() == RemoteDesktopPortal::State::asking))
        return {};
    return QStringLiteral("Typing needs a compositor that offers a virtual keyboard (sway, "
                          "Hyprland and other wlroots compositors) or the desktop's "
                          "RemoteDesktop portal with its permission granted (GNOME, KDE "
                          "Plasma); until then chosen emoji are copied");
}
