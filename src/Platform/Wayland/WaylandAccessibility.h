#pragma once

#include "Platform/Input/Accessibility.h"

#include <QString>

// On Wayland nothing watches the keyboard of the session: the panel takes the focus itself.
// What is left to trust is typing into other applications, which the compositor grants by
// offering a route for it.
class WaylandAccessibility : public Accessibility {
public:
    // `typingRoute` says whether any route for typing exists; `obstacle` why not, when none does.
    WaylandAccessibility(bool typingRoute, QString obstacle);

    bool isTrusted() const override { return typingRoute; }
    void requestTrust() override;
    QString obstacle() const override;

private:
    bool typingRoute;
    QString missing;
};
