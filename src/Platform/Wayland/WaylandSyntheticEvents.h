#pragma once

#include "Platform/Input/SyntheticEvents.h"

#include <memory>

class RemoteDesktopPortal;
class WaylandVirtualKeyboard;

// Key presses sent through a virtual keyboard of our own where the compositor offers one, else
// through the desktop's RemoteDesktop portal once the user has granted its session: keys as the
// keyboard's own key codes; text on keys of a map made for it, or as X keysyms to the portal.
class WaylandSyntheticEvents : public SyntheticEvents {
public:
    // Either may be null; the keyboard wins.
    WaylandSyntheticEvents(std::shared_ptr<WaylandVirtualKeyboard> keyboard,
                           std::shared_ptr<RemoteDesktopPortal> portal);

    bool postKey(quint16 keyCode, quint64 modifierFlags) override;
    // The portal finds a key for each keysym itself.
    bool typeText(const QString& text) override;
    QString mechanism() const override;

private:
    bool postThroughPortal(quint16 keyCode, quint64 modifierFlags);
    bool isGranted() const;

    std::shared_ptr<WaylandVirtualKeyboard> keyboard;
    std::shared_ptr<RemoteDesktopPortal> portal;
};
