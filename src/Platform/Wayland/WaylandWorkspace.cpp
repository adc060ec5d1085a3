#include "WaylandWorkspace.h"

#include "Platform/Wayland/KWinWindowTracker.h"

#include <QGuiApplication>

WaylandWorkspace::WaylandWorkspace(std::unique_ptr<KWinWindowTracker> kwin)
    : kwin(std::move(kwin)) {}

WaylandWorkspace::~WaylandWorkspace() = default;

std::optional<RunningApplication> WaylandWorkspace::frontmostApplication() const {
    return kwin ? kwin->frontmostApplication() : std::nullopt;
}

std::vector<RunningApplication> WaylandWorkspace::runningApplications() const {
    return kwin ? kwin->runningApplications() : std::vector<RunningApplication>{};
}

// KWin's scripts activate any window: there is no focus stealing to get past.
bool WaylandWorkspace::activate(const RunningApplication& application, ActivationOptions) {
    return kwin && kwin->activate(application);
}

// The app_id our windows carry.
std::optional<QString> WaylandWorkspace::ownBundleIdentifier() const {
    const QString appId = QGuiApplication::desktopFileName();
    if (appId.isEmpty())
        return std::nullopt;
    return appId;
}
