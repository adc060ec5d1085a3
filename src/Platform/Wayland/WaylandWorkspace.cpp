#include "WaylandWorkspace.h"

#include <QGuiApplication>

// The app_id our windows carry.
std::optional<QString> WaylandWorkspace::ownBundleIdentifier() const {
    const QString appId = QGuiApplication::desktopFileName();
    if (appId.isEmpty())
        return std::nullopt;
    return appId;
}
