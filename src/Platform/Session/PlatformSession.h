#pragma once

#include "Platform/Foundation/SelfCheckResult.h"
#include "Platform/Input/EventTapScope.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

#include <vector>

// The windowing system this process runs on. The one place that picks the backend behind the
// input and desktop services, so that the application above never names one.
class PlatformSession {
public:
    // Forces the backend whatever the session says.
    static constexpr const char* x11Option = "--x11";
    static constexpr const char* waylandOption = "--wayland";
    // On Wayland, pastes through the RemoteDesktop portal even where a virtual keyboard types.
    static constexpr const char* portalPasteOption = "--paste-through-portal";

    // Before the application object exists: makes Qt open the windowing system that the
    // command line forces, or else the one the session runs (WAYLAND_DISPLAY or
    // XDG_SESSION_TYPE), so that Qt and our backend always speak to the same one; and sets how
    // the process ends when its display goes.
    static void prepare(int argc, char** argv);
    // Main thread only, with the application object in place and before any service is used:
    // installs the input and desktop services of the windowing system Qt opened.
    static void install();

    // The Qt platform `prepare` asks for, empty to leave Qt's own choice; and whether
    // WAYLAND_DISPLAY must go, so that an X11 backend forced on Wayland reaches Xwayland.
    struct Choice {
        QByteArray qtPlatform;
        bool hideWayland = false;
        bool operator==(const Choice&) const = default;
    };
    static Choice choiceFor(const QStringList& arguments, const QProcessEnvironment& environment);

    // Whether the session's display answers; callable before the application object exists.
    static bool canReachDisplay();
    // What the picker needs of the session, one result each, for the self-check; `hotkey` is
    // tried as the picker grabs it, unless a picker running on this display says it holds it.
    // Main thread, with the application object in place.
    static std::vector<SelfCheckResult> check(const EventTapScope& hotkey,
                                              const QString& hotkeyName, bool heldByRunningPicker);
};
