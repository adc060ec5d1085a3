#pragma once

#include "Platform/Input/SyntheticEvents.h"

#include <memory>

class RemoteDesktopPortal;

// Key presses sent through the desktop's RemoteDesktop portal once the user has granted its
// session: keys as the keyboard's own key codes, text as X keysyms.
class WaylandSyntheticEvents : public SyntheticEvents {
public:
    explicit WaylandSyntheticEvents(std::shared_ptr<RemoteDesktopPortal> portal);

    bool postKey(quint16 keyCode, quint64 modifierFlags) override;
    // The portal finds a key for each keysym itself.
    bool typeText(const QString& text) override;
    QString mechanism() const override;

private:
    bool isGranted() const;

    std::shared_ptr<RemoteDesktopPortal> portal;
};
