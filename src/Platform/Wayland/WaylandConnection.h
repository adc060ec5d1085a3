#pragma once

#include <QByteArray>

#include <memory>
#include <vector>

class QSocketNotifier;
struct wl_display;
struct wl_interface;
struct wl_registry;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwlr_data_control_manager_v1;

// Our own connection to the compositor, beside Qt's, for the protocols Qt does not speak. Its
// events are read on the main thread as they arrive.
class WaylandConnection {
public:
    // Connects to the compositor named by `displayName` ($WAYLAND_DISPLAY when empty) and learns
    // its globals; null when no compositor answers.
    static std::shared_ptr<WaylandConnection> open(const QByteArray& displayName = {});
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* display() const { return waylandDisplay; }
    // The first seat the compositor announced; null when it has none.
    wl_seat* seat() const { return firstSeat; }
    // Null when the compositor offers no virtual keyboards.
    zwp_virtual_keyboard_manager_v1* virtualKeyboardManager() const { return keyboardManager; }
    // Null when the compositor lets no client see and set the clipboard without the focus.
    zwlr_data_control_manager_v1* dataControlManager() const { return clipboardManager; }

    // Binds the compositor's global of this interface, at `maxVersion` or the compositor's own
    // lower one, for a caller that sets its listener at once; null when the compositor offers
    // none.
    void* bindGlobal(const wl_interface* interface, quint32 maxVersion);

    // Sends what is queued and waits until the compositor has handled it; false when the
    // connection is lost.
    bool roundtrip();
    bool isAlive() const;

private:
    explicit WaylandConnection(wl_display* display);
    void readEvents();

    static void announceGlobal(void* data, wl_registry* registry, quint32 name,
                               const char* interface, quint32 version);
    static void removeGlobal(void* data, wl_registry* registry, quint32 name);

    struct Global {
        quint32 name;
        QByteArray interface;
        quint32 version;
    };

    wl_display* waylandDisplay;
    wl_registry* registry = nullptr;
    wl_seat* firstSeat = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboardManager = nullptr;
    zwlr_data_control_manager_v1* clipboardManager = nullptr;
    std::vector<Global> globals;
    std::unique_ptr<QSocketNotifier> notifier;
};
