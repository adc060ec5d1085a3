#include "PlatformSession.h"

#include "Platform/Wayland/WaylandDesktopPlatform.h"
#include "Platform/Wayland/WaylandInputPlatform.h"
#include "Platform/Wayland/WaylandSessionCheck.h"
#include "Platform/X11/X11DesktopPlatform.h"
#include "Platform/X11/X11DisplayLossExit.h"
#include "Platform/X11/X11InputPlatform.h"
#include "Platform/X11/X11SessionCheck.h"

#include <QGuiApplication>

namespace {

bool qtOpensWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool isWaylandSession(const QProcessEnvironment& environment) {
    return !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
           environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QStringLiteral("wayland");
}

} // namespace

PlatformSession::Choice PlatformSession::choiceFor(const QStringList& arguments,
                                                   const QProcessEnvironment& environment) {
    if (arguments.contains(QLatin1String(waylandOption)))
        return {"wayland"};
    if (arguments.contains(QLatin1String(x11Option)))
        return {"xcb", true};
    // A platform set by hand (the tests' offscreen one) stays.
    if (environment.contains(QStringLiteral("QT_QPA_PLATFORM")) || !isWaylandSession(environment))
        return {};
    // Without Qt's Wayland plugin, Xwayland still shows the panel.
    return {"wayland;xcb"};
}

void PlatformSession::prepare(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const Choice choice = choiceFor(arguments, QProcessEnvironment::systemEnvironment());
    if (!choice.qtPlatform.isEmpty())
        qputenv("QT_QPA_PLATFORM", choice.qtPlatform);
    if (choice.hideWayland)
        qunsetenv("WAYLAND_DISPLAY");
    X11DisplayLossExit::install();
}

// On a Wayland session that Qt reaches through Xwayland, the X11 backend answers: its services
// are then there but grant nothing, and say why. So does it without any display.
void PlatformSession::install() {
    if (qtOpensWayland()) {
        InputPlatform::install(WaylandInputPlatform::create(
            {}, QCoreApplication::arguments().contains(QLatin1String(portalPasteOption))));
        DesktopPlatform::install(WaylandDesktopPlatform::create());
        return;
    }
    InputPlatform::install(X11InputPlatform::create());
    DesktopPlatform::install(X11DesktopPlatform::create());
}

// Qt falls back to Xwayland when its Wayland plugin cannot connect.
bool PlatformSession::canReachDisplay() {
    if (qgetenv("QT_QPA_PLATFORM").startsWith("wayland") && WaylandSessionCheck::canReachDisplay())
        return true;
    return X11SessionCheck::canReachDisplay();
}

std::vector<SelfCheckResult> PlatformSession::check(const EventTapScope& hotkey,
                                                    const QString& hotkeyName,
                                                    bool heldByRunningPicker) {
    if (qtOpensWayland())
        return WaylandSessionCheck::run();
    return X11SessionCheck::run(hotkey, hotkeyName, heldByRunningPicker);
}
