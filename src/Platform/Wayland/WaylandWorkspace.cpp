#include "WaylandWorkspace.h"

#include "Platform/Wayland/KWinWindowTracker.h"
#include "Platform/Wayland/WlrWindowTracker.h"

#include <QGuiApplication>

WaylandWorkspace::WaylandWorkspace(std::unique_ptr<KWinWindowTracker> kwin,
                                   std::unique_ptr<WlrWindowTracker> wlroots)
    : kwin(std::move(kwin))
    , wlroots(std::move(wlroots)) {}

WaylandWorkspace::~WaylandWorkspace() = default;

std::optional<RunningApplication> WaylandWorkspace::frontmostApplication() const {
    if (kwin)
        return kwin->frontmostApplication();
    return wlroots ? wlroots->frontmostApplication() : std::nullopt;
}

std::vector<RunningApplication> WaylandWorkspace::runningApplications() const {
    if (kwin)
        return kwin->runningApplications();
    return wlroots ? wlroots->runningApplications() : std::vector<RunningApplication>{};
}

// Both activate any window: there is no focus stealing to get past.
bool WaylandWorkspace::activate(const RunningApplication& application, ActivationOptions) {
    if (kwin)
        return kwin->activate(application);
    return wlroots && wlroots->activate(application);
}

// The app_id our windows carry.
std::optional<QString> WaylandWorkspace::ownBundleIdentifier() const {
    const QString appId = QGuiApplication::desktopFileName();
    if (appId.isEmpty())
        return std::nullopt;
    return appId;
}
