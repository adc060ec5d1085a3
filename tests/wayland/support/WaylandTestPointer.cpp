#include "WaylandTestPointer.h"

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <QElapsedTimer>
#include <QTest>

#include <cstring>
#include <linux/input-event-codes.h>
#include <wayland-client.h>

namespace {

constexpr int kEventGapMs = 10;

quint32 nowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return quint32(clock.elapsed());
}

} // namespace

WaylandTestPointer::WaylandTestPointer(const QString& socketPath, const QSize& layoutSize)
    : layout(layoutSize) {
    display = wl_display_connect(socketPath.toLocal8Bit().constData());
    if (!display)
        return;
    static const wl_registry_listener listener = {&WaylandTestPointer::announceGlobal,
                                                  [](void*, wl_registry*, quint32) {}};
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, this);
    wl_display_roundtrip(display);
    if (!seat || !manager)
        return;
    pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    if (!settle()) {
        zwlr_virtual_pointer_v1_destroy(pointer);
        pointer = nullptr;
    }
}

WaylandTestPointer::~WaylandTestPointer() {
    if (pointer)
        zwlr_virtual_pointer_v1_destroy(pointer);
    if (manager)
        zwlr_virtual_pointer_manager_v1_destroy(manager);
    if (seat)
        wl_seat_destroy(seat);
    if (registry)
        wl_registry_destroy(registry);
    if (display)
        wl_display_disconnect(display);
}

void WaylandTestPointer::announceGlobal(void* data, wl_registry* registry, quint32 name,
                                        const char* interface, quint32) {
    auto* self = static_cast<WaylandTestPointer*>(data);
    if (!self->seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        self->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (!self->manager &&
             std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        self->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

bool WaylandTestPointer::click(const QPoint& position, Button button) {
    if (!pointer)
        return false;
    zwlr_virtual_pointer_v1_motion_absolute(pointer, nowMs(), quint32(position.x()),
                                            quint32(position.y()), quint32(layout.width()),
                                            quint32(layout.height()));
    zwlr_virtual_pointer_v1_frame(pointer);
    if (!settle())
        return false;
    for (const quint32 state :
         {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
        zwlr_virtual_pointer_v1_button(pointer, nowMs(),
                                       button == Button::right ? BTN_RIGHT : BTN_LEFT, state);
        zwlr_virtual_pointer_v1_frame(pointer);
        if (!settle())
            return false;
    }
    return true;
}

bool WaylandTestPointer::settle() {
    if (wl_display_roundtrip(display) < 0)
        return false;
    QTest::qWait(kEventGapMs);
    return true;
}
