#include "WaylandKeyStrokeRouter.h"

#include "Platform/X11/XwaylandKeyStrokes.h"

WaylandKeyStrokeRouter::WaylandKeyStrokeRouter(std::shared_ptr<SyntheticEvents> portal,
                                               XwaylandOpener openXwayland)
    : portal(std::move(portal))
    , openXwayland(std::move(openXwayland)) {}

WaylandKeyStrokeRouter::~WaylandKeyStrokeRouter() = default;

bool WaylandKeyStrokeRouter::postKey(quint16 keyCode, quint64 modifierFlags) {
    return portal->postKey(keyCode, modifierFlags);
}

bool WaylandKeyStrokeRouter::typeText(const QString& text) {
    if (XwaylandKeyStrokes* x11 = reachXwayland(); x11 && x11->isXWindowActive())
        return x11->typeText(text);
    return portal->typeText(text);
}

// Opened once; a connection that broke is opened anew, as Xwayland may have been restarted.
XwaylandKeyStrokes* WaylandKeyStrokeRouter::reachXwayland() {
    if ((!xwayland || !xwayland->isConnected()) && openXwayland)
        xwayland = openXwayland();
    return xwayland.get();
}

QString WaylandKeyStrokeRouter::mechanism() const {
    return portal->mechanism();
}
