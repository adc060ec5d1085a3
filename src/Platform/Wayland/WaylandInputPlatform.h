#pragma once

#include "Platform/Input/InputPlatform.h"

#include <QByteArray>

#include <memory>

// Builds the input services for the compositor named by `displayName` ($WAYLAND_DISPLAY when
// empty): shortcuts bound by the desktop, the panel's keys through its own focus, the focus
// leaving for another client as the sign of a click elsewhere, and text typed through a virtual
// keyboard where the compositor offers one, unless `pasteThroughPortal` asks for the RemoteDesktop
// portal's paste even there.
class WaylandInputPlatform {
public:
    static std::unique_ptr<InputPlatform> create(const QByteArray& displayName = {},
                                                 bool pasteThroughPortal = false);
};
