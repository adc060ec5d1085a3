#pragma once

#include "Platform/Foundation/SelfCheckResult.h"
#include "Platform/Input/EventTapScope.h"

#include <QByteArray>

#include <vector>

// What the picker needs of the X server, asked on a connection of its own: the server itself,
// XTEST for typing, XInput 2 for the clicks and keys outside the panel, and whether the hot key
// reaches the picker: held by the picker running here, or free, found by grabbing it and letting
// it go at once.
class X11SessionCheck {
public:
    // Whether an X server answers under `displayName` ($DISPLAY when empty).
    static bool canReachDisplay(const QByteArray& displayName = {});
    // Main thread, with the application object in place.
    static std::vector<SelfCheckResult> run(const EventTapScope& hotkey, const QString& hotkeyName,
                                            bool heldByRunningPicker,
                                            const QByteArray& displayName = {});
};
