#include "PlatformSession.h"

#include "Platform/X11/X11DesktopPlatform.h"
#include "Platform/X11/X11DisplayLossExit.h"
#include "Platform/X11/X11InputPlatform.h"
#include "Platform/X11/X11SessionCheck.h"

void PlatformSession::prepare() {
    X11DisplayLossExit::install();
}

// The X11 backend also answers for a session it cannot serve (Wayland, no display): its
// services are then there but grant nothing, and say why.
void PlatformSession::install() {
    InputPlatform::install(X11InputPlatform::create());
    DesktopPlatform::install(X11DesktopPlatform::create());
}

bool PlatformSession::canReachDisplay() {
    return X11SessionCheck::canReachDisplay();
}

std::vector<SelfCheckResult> PlatformSession::check(const EventTapScope& hotkey,
                                                    const QString& hotkeyName) {
    return X11SessionCheck::run(hotkey, hotkeyName);
}
