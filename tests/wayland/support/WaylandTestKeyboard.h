#pragma once

#include <QByteArray>
#include <QString>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct xkb_keymap;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

// The user's keyboard in a Wayland session: a virtual keyboard with a US layout, whose presses
// the compositor handles exactly like a real keyboard's (bindings first, then the focused
// window). Keys go 10 ms apart, as a fast typist's do.
class WaylandTestKeyboard {
public:
    enum Modifier : quint32 { shift = 1, control = 2, alt = 4, super = 8 };

    explicit WaylandTestKeyboard(const QString& socketPath);
    ~WaylandTestKeyboard();
    WaylandTestKeyboard(const WaylandTestKeyboard&) = delete;
    WaylandTestKeyboard& operator=(const WaylandTestKeyboard&) = delete;

    bool isReady() const { return keyboard != nullptr; }
    // Presses and releases the key of `keysymName` ("Return", "space", "a") with `modifiers`
    // held; false when the layout has no such key or the compositor went away.
    bool press(const QString& keysymName, quint32 modifiers = 0);
    // Types plain text of the layout, letters, digits and spaces.
    bool type(const QString& text);
    // Holds `modifiers` until the next press or until released with 0.
    bool hold(quint32 modifiers);

private:
    static void announceGlobal(void* data, wl_registry* registry, quint32 name,
                               const char* interface, quint32 version);
    quint32 keyFor(const QString& keysymName) const;
    quint32 modifierMask(quint32 modifiers) const;
    void key(quint32 evdevCode, bool pressed);
    bool settle();

    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
    zwp_virtual_keyboard_v1* keyboard = nullptr;
    xkb_keymap* keymap = nullptr;
};
