#include "WaylandAccessibility.h"

#include "Platform/Foundation/Log.h"

WaylandAccessibility::WaylandAccessibility(bool typingRoute, QString obstacle)
    : typingRoute(typingRoute)
    , missing(std::move(obstacle)) {}

void WaylandAccessibility::requestTrust() {
    if (!typingRoute)
        Log::line(QStringLiteral("[Accessibility] %1").arg(missing));
}

QString WaylandAccessibility::obstacle() const {
    return typingRoute ? QString() : missing;
}
