#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class X11Connection;
class X11SyntheticEvents;
class X11WindowProperties;

// Key strokes for the X11 applications of a Wayland session, which run under Xwayland. The
// desktop's portal types only what its keyboard map has keys for, and none has emoji; XTEST on
// Xwayland lends a key of Xwayland's own map and reaches the X window the compositor has
// focused, as a key stroke on an X server does.
class XwaylandKeyStrokes {
public:
    // Null where no Xwayland answers under `displayName` ($DISPLAY when empty) or it offers no
    // XTEST. On the main thread.
    static std::unique_ptr<XwaylandKeyStrokes> open(const QByteArray& displayName = {});
    ~XwaylandKeyStrokes();
    XwaylandKeyStrokes(const XwaylandKeyStrokes&) = delete;
    XwaylandKeyStrokes& operator=(const XwaylandKeyStrokes&) = delete;

    // Whether the compositor, as Xwayland's window manager, names one of Xwayland's windows
    // active (_NET_ACTIVE_WINDOW): the keys then go to it. None is while a Wayland window is.
    bool isXWindowActive() const;
    bool isConnected() const;
    bool typeText(const QString& text);

private:
    XwaylandKeyStrokes(std::shared_ptr<X11Connection> connection,
                       std::unique_ptr<X11SyntheticEvents> events);

    std::shared_ptr<X11Connection> connection;
    std::unique_ptr<X11WindowProperties> properties;
    std::unique_ptr<X11SyntheticEvents> events;
};
