#pragma once

#include "Platform/Desktop/DesktopPlatform.h"

#include <QByteArray>

#include <memory>

// Builds the desktop services for the X server named by `displayName` ($DISPLAY when empty).
// When no X server answers, the services are the test implementations: no applications, no
// compositing.
class X11DesktopPlatform {
public:
    static std::unique_ptr<DesktopPlatform> create(const QByteArray& displayName = {});
};
