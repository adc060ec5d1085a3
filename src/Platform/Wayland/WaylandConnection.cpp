#include "WaylandConnection.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cstring>
#include <wayland-client.h>

std::shared_ptr<WaylandConnection> WaylandConnection::open(const QByteArray& displayName) {
    wl_display* display =
        wl_display_connect(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!display)
        return nullptr;
    std::shared_ptr<WaylandConnection> connection(new WaylandConnection(display));
    // The globals arrive with the first round trip.
    if (!connection->roundtrip())
        return nullptr;
    return connection;
}

WaylandConnection::WaylandConnection(wl_display* display)
    : waylandDisplay(display) {
    static const wl_registry_listener listener = {&WaylandConnection::announceGlobal,
                                                  &WaylandConnection::removeGlobal};
    registry = wl_display_get_registry(waylandDisplay);
    wl_registry_add_listener(registry, &listener, this);
    notifier =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(waylandDisplay), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

WaylandConnection::~WaylandConnection() {
    notifier.reset();
    if (keyboardManager)
        zwp_virtual_keyboard_manager_v1_destroy(keyboardManager);
    if (clipboardManager)
        zwlr_data_control_manager_v1_destroy(clipboardManager);
    if (firstSeat)
        wl_seat_destroy(firstSeat);
    if (registry)
        wl_registry_destroy(registry);
    wl_display_disconnect(waylandDisplay);
}

bool WaylandConnection::roundtrip() {
    return isAlive() && wl_display_roundtrip(waylandDisplay) >= 0;
}

bool WaylandConnection::isAlive() const {
    return wl_display_get_error(waylandDisplay) == 0;
}

// Called only when the socket has data, so reading never blocks.
void WaylandConnection::readEvents() {
    if (wl_display_dispatch(waylandDisplay) < 0)
        notifier->setEnabled(false);
}

void* WaylandConnection::bindGlobal(const wl_interface* interface, quint32 maxVersion) {
    const auto global = std::find_if(globals.begin(), globals.end(), [&](const Global& offered) {
        return offered.interface == interface->name;
    });
    if (global == globals.end())
        return nullptr;
    return wl_registry_bind(registry, global->name, interface,
                            std::min(maxVersion, global->version));
}

void WaylandConnection::announceGlobal(void* data, wl_registry* registry, quint32 name,
                                       const char* interface, quint32 version) {
    auto* self = static_cast<WaylandConnection*>(data);
    self->globals.push_back({name, QByteArray(interface), version});
    if (!self->firstSeat && std::strcmp(interface, wl_seat_interface.name) == 0)
        self->firstSeat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (!self->keyboardManager &&
             std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        self->keyboardManager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    else if (!self->clipboardManager &&
             std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
        self->clipboardManager = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
}

// Seats and managers stay for the compositor's lifetime on the desktops we know.
void WaylandConnection::removeGlobal(void*, wl_registry*, quint32) {}
