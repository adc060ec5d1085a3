#include "WaylandInputPlatform.h"

#include "Platform/Input/TestGlobalEventSource.h"
#include "Platform/Input/TestSyntheticEvents.h"
#include "Platform/Wayland/WaylandAccessibility.h"
#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/Wayland/WaylandShortcutTaps.h"
#include "Platform/Wayland/WaylandTextTyping.h"

namespace {

// Wayland shows no client the keys and clicks sent to others.
std::shared_ptr<GlobalEventSource> noGlobalEvents() {
    auto source = std::make_shared<TestGlobalEventSource>();
    source->setAvailable(false);
    return source;
}

std::shared_ptr<SyntheticEvents> noSyntheticKeys() {
    auto events = std::make_shared<TestSyntheticEvents>();
    events->setAvailable(false);
    return events;
}

QString obstacle(bool connected) {
    return connected
               ? QStringLiteral("The compositor offers no virtual keyboard: typing into other "
                                "applications is not available.")
               : QStringLiteral("No Wayland compositor answered: typing into other "
                                "applications is not available.");
}

} // namespace

std::unique_ptr<InputPlatform> WaylandInputPlatform::create(const QByteArray& displayName) {
    std::shared_ptr<WaylandConnection> connection = WaylandConnection::open(displayName);
    auto typing = std::make_shared<WaylandTextTyping>(connection);
    const bool canType = typing->isAvailable();
    return std::make_unique<InputPlatform>(InputPlatform::Services{
        std::make_shared<WaylandShortcutTaps>(QDBusConnection::sessionBus()), noGlobalEvents(),
        noSyntheticKeys(),
        std::make_shared<WaylandAccessibility>(canType, obstacle(connection != nullptr)),
        std::move(typing)});
}
