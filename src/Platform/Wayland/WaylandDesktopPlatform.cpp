#include "WaylandDesktopPlatform.h"

#include "Platform/Wayland/KWinWindowTracker.h"
#include "Platform/Wayland/WaylandCompositor.h"
#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/Wayland/WaylandDataControlClipboard.h"
#include "Platform/Wayland/WaylandPasteboard.h"
#include "Platform/Wayland/WaylandWindowBackground.h"
#include "Platform/Wayland/WaylandWorkspace.h"
#include "Platform/Wayland/WlrWindowTracker.h"

#include <QGuiApplication>

std::unique_ptr<DesktopPlatform> WaylandDesktopPlatform::create() {
    const QString ownAppId = QString::fromLatin1(appId);
    QGuiApplication::setDesktopFileName(ownAppId);
    const std::shared_ptr<WaylandConnection> connection = WaylandConnection::open();
    std::unique_ptr<KWinWindowTracker> kwin = KWinWindowTracker::start(ownAppId);
    std::unique_ptr<WlrWindowTracker> wlroots =
        kwin ? nullptr : WlrWindowTracker::start(connection, ownAppId);
    return std::make_unique<DesktopPlatform>(DesktopPlatform::Services{
        std::make_shared<WaylandWorkspace>(std::move(kwin), std::move(wlroots)),
        std::make_shared<WaylandCompositor>(), std::make_shared<WaylandWindowBackground>(),
        std::make_shared<WaylandPasteboard>(WaylandDataControlClipboard::create(connection))});
}
