#pragma once

#include "Platform/Input/Accessibility.h"

#include <QString>

#include <memory>

class RemoteDesktopPortal;

// On Wayland nothing watches the keyboard of the session: the panel takes the focus itself.
// What is left to trust is typing into other applications: through a virtual keyboard the
// compositor offers, or through the RemoteDesktop portal once the user has granted it.
class WaylandAccessibility : public Accessibility {
public:
    // `noKeyboard`: why there is no virtual keyboard, when there is none.
    WaylandAccessibility(bool virtualKeyboard, QString noKeyboard,
                         std::shared_ptr<RemoteDesktopPortal> portal);

    bool isTrusted() const override;
    // The portal asks the user when its session starts: nothing more to ask here.
    void requestTrust() override;
    // Read when a choice cannot be typed: a portal session the desktop ended (the user stopped
    // it) is asked for again then, and the next choice types once it is granted.
    QString obstacle() const override;
    QString guidance() const override;

private:
    bool virtualKeyboard;
    QString noKeyboard;
    std::shared_ptr<RemoteDesktopPortal> portal;
};
