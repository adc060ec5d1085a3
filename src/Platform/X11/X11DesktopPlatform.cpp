#include "X11DesktopPlatform.h"

#include "Platform/X11/X11Compositor.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Pasteboard.h"
#include "Platform/X11/X11WindowBackground.h"
#include "Platform/X11/X11Workspace.h"

std::unique_ptr<DesktopPlatform> X11DesktopPlatform::create(const QByteArray& displayName) {
    std::shared_ptr<X11Connection> connection = X11Connection::open(displayName);
    if (!connection)
        return DesktopPlatform::createUnavailable();
    return std::make_unique<DesktopPlatform>(DesktopPlatform::Services{
        std::make_shared<X11Workspace>(connection), std::make_shared<X11Compositor>(connection),
        std::make_shared<X11WindowBackground>(connection),
        std::make_shared<X11Pasteboard>(displayName)});
}
