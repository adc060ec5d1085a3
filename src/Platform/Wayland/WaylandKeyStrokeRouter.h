#pragma once

#include "Platform/Input/SyntheticEvents.h"

#include <functional>
#include <memory>

class XwaylandKeyStrokes;

// Sends keys the way that reaches the window in front. Keys of the keyboard (the paste key) go
// through the desktop's portal, which hands them to Wayland and X11 windows alike. Text goes
// through XTEST on Xwayland while one of its windows is active, since the portal finds no key
// for an emoji; otherwise through the portal.
class WaylandKeyStrokeRouter : public SyntheticEvents {
public:
    using XwaylandOpener = std::function<std::unique_ptr<XwaylandKeyStrokes>()>;

    // Xwayland is reached at the first text, not before: GNOME starts it for the first client
    // that connects. `openXwayland` answers null where none runs.
    WaylandKeyStrokeRouter(std::shared_ptr<SyntheticEvents> portal, XwaylandOpener openXwayland);
    ~WaylandKeyStrokeRouter() override;

    bool postKey(quint16 keyCode, quint64 modifierFlags) override;
    bool typeText(const QString& text) override;
    QString mechanism() const override;

private:
    XwaylandKeyStrokes* reachXwayland();

    std::shared_ptr<SyntheticEvents> portal;
    XwaylandOpener openXwayland;
    std::unique_ptr<XwaylandKeyStrokes> xwayland;
};
