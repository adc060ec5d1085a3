#pragma once

#include "Platform/Input/InputPlatform.h"

#include <QByteArray>

#include <memory>

// Builds the input services for the X server named by `displayName` ($DISPLAY when empty).
// On Wayland, or when no X server answers, the services are there but grant nothing.
class X11InputPlatform {
public:
    static std::unique_ptr<InputPlatform> create(const QByteArray& displayName = {});

private:
    static bool isWaylandSession();
};
