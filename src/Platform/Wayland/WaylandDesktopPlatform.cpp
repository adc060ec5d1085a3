#include "WaylandDesktopPlatform.h"

#include "Platform/Wayland/KWinWindowTracker.h"
#include "Platform/Wayland/WaylandCompositor.h"
#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/Wayland/WaylandDataControlClipboard.h"
#include "Platform/Wayland/WaylandPasteboard.h"
#include "Platform/Wayland/WaylandWindowBackground.h"
#include "Platform/Wayland/WaylandWorkspace.h"

#include <QGuiApplication>

std::unique_ptr<DesktopPlatform> WaylandDesktopPlatform::create() {
    QGuiApplication::setDesktopFileName(QString::fromLatin1(appId));
    return std::make_unique<DesktopPlatform>(DesktopPlatform::Services{
        std::make_shared<WaylandWorkspace>(KWinWindowTracker::start(QString::fromLatin1(appId))),
        std::make_shared<WaylandCompositor>(), std::make_shared<WaylandWindowBackground>(),
        std::make_shared<WaylandPasteboard>(
            WaylandDataControlClipboard::create(WaylandConnection::open()))});
}
