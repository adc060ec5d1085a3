#pragma once

#include "Platform/Foundation/SelfCheckResult.h"

#include <QByteArray>

#include <vector>

// What the picker needs of a Wayland compositor, asked on a connection of its own: the
// compositor itself, a route for typing into other applications, and how the hot key reaches
// the picker there.
class WaylandSessionCheck {
public:
    // Whether a compositor answers under `displayName` ($WAYLAND_DISPLAY when empty); callable
    // before the application object exists.
    static bool canReachDisplay(const QByteArray& displayName = {});
    // Main thread, with the application object in place.
    static std::vector<SelfCheckResult> run(const QByteArray& displayName = {});
};
