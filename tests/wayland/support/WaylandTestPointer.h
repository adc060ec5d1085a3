#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

// The user's mouse in a wlroots session: a virtual pointer whose motion and clicks the
// compositor handles like a real one's.
class WaylandTestPointer {
public:
    // `layoutSize`: the size of the whole output layout, which absolute positions refer to.
    WaylandTestPointer(const QString& socketPath, const QSize& layoutSize);
    ~WaylandTestPointer();
    WaylandTestPointer(const WaylandTestPointer&) = delete;
    WaylandTestPointer& operator=(const WaylandTestPointer&) = delete;

    enum class Button { left, right };

    bool isReady() const { return pointer != nullptr; }
    // Moves to `position` (layout coordinates) and clicks `button` there.
    bool click(const QPoint& position, Button button = Button::left);

private:
    static void announceGlobal(void* data, wl_registry* registry, quint32 name,
                               const char* interface, quint32 version);
    bool settle();

    QSize layout;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
    zwlr_virtual_pointer_v1* pointer = nullptr;
};
