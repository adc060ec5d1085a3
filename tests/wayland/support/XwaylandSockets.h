#pragma once

#include <QString>
#include <QStringList>

// The listening sockets of a free X display, opened beforehand, as a compositor's wrapper
// (kwin_wayland_wrapper) opens them for the Xwayland it starts on demand: the compositor is
// handed them as inherited descriptors. The display's lock and socket files go with it.
class XwaylandSockets {
public:
    XwaylandSockets();
    ~XwaylandSockets();
    XwaylandSockets(const XwaylandSockets&) = delete;
    XwaylandSockets& operator=(const XwaylandSockets&) = delete;

    bool isOpen() const { return display >= 0; }
    // ":N", for DISPLAY.
    QString displayName() const;
    // KWin's arguments that hand the sockets over.
    QStringList kwinArguments() const;

private:
    bool open(int candidate);
    QString socketPath() const;
    QString lockPath() const;

    int display = -1;
    int pathSocket = -1;
    int abstractSocket = -1;
};
