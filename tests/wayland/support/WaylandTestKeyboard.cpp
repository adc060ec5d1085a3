#include "WaylandTestKeyboard.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <QElapsedTimer>
#include <QTest>

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace {

constexpr int kKeyGapMs = 10;
// Before the first key: the compositor has the layout, the focused window takes it.
constexpr int kLayoutSettleMs = 100;

quint32 nowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return quint32(clock.elapsed());
}

int keymapFile(const char* text) {
    const int fd = memfd_create("test-keymap", MFD_CLOEXEC);
    const size_t size = std::strlen(text) + 1;
    if (fd >= 0 && write(fd, text, size) != ssize_t(size)) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

WaylandTestKeyboard::WaylandTestKeyboard(const QString& socketPath) {
    display = wl_display_connect(socketPath.toLocal8Bit().constData());
    if (!display)
        return;
    static const wl_registry_listener listener = {&WaylandTestKeyboard::announceGlobal,
                                                  [](void*, wl_registry*, quint32) {}};
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, this);
    wl_display_roundtrip(display);
    if (!seat || !manager)
        return;

    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_context_unref(context);
    if (!keymap)
        return;
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    const int fd = keymapFile(text);
    const quint32 size = quint32(std::strlen(text) + 1);
    free(text);
    if (fd < 0)
        return;
    keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, size);
    close(fd);
    if (!settle()) {
        zwp_virtual_keyboard_v1_destroy(keyboard);
        keyboard = nullptr;
        return;
    }
    QTest::qWait(kLayoutSettleMs);
}

WaylandTestKeyboard::~WaylandTestKeyboard() {
    if (keyboard)
        zwp_virtual_keyboard_v1_destroy(keyboard);
    if (manager)
        zwp_virtual_keyboard_manager_v1_destroy(manager);
    if (seat)
        wl_seat_destroy(seat);
    if (registry)
        wl_registry_destroy(registry);
    if (keymap)
        xkb_keymap_unref(keymap);
    if (display)
        wl_display_disconnect(display);
}

void WaylandTestKeyboard::announceGlobal(void* data, wl_registry* registry, quint32 name,
                                         const char* interface, quint32) {
    auto* self = static_cast<WaylandTestKeyboard*>(data);
    if (!self->seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        self->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (!self->manager &&
             std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        self->manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}

bool WaylandTestKeyboard::press(const QString& keysymName, quint32 modifiers) {
    const quint32 code = keyFor(keysymName);
    if (!keyboard || code == 0)
        return false;
    const quint32 needsShift =
        keysymName.size() == 1 && keysymName.at(0).isUpper() ? quint32(shift) : 0u;
    if (!hold(modifiers | needsShift))
        return false;
    key(code, true);
    key(code, false);
    return hold(0);
}

bool WaylandTestKeyboard::type(const QString& text) {
    for (const QChar c : text) {
        if (!press(c == u' ' ? QStringLiteral("space") : QString(c)))
            return false;
    }
    return true;
}

bool WaylandTestKeyboard::hold(quint32 modifiers) {
    if (!keyboard)
        return false;
    zwp_virtual_keyboard_v1_modifiers(keyboard, modifierMask(modifiers), 0, 0, 0);
    return settle();
}

// The key whose first level carries the symbol: for "A" that is the key of "a".
quint32 WaylandTestKeyboard::keyFor(const QString& keysymName) const {
    const xkb_keysym_t wanted =
        xkb_keysym_from_name(keysymName.toLatin1().constData(), XKB_KEYSYM_NO_FLAGS);
    const xkb_keysym_t base = xkb_keysym_to_lower(wanted);
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap);
         code <= xkb_keymap_max_keycode(keymap); ++code) {
        const xkb_keysym_t* syms = nullptr;
        if (xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms) > 0 && syms[0] == base)
            return code - 8;
    }
    return 0;
}

quint32 WaylandTestKeyboard::modifierMask(quint32 modifiers) const {
    quint32 mask = 0;
    const std::pair<Modifier, const char*> names[] = {{shift, XKB_MOD_NAME_SHIFT},
                                                      {control, XKB_MOD_NAME_CTRL},
                                                      {alt, XKB_MOD_NAME_ALT},
                                                      {super, XKB_MOD_NAME_LOGO}};
    for (const auto& [modifier, name] : names) {
        if (modifiers & modifier)
            mask |= 1u << xkb_keymap_mod_get_index(keymap, name);
    }
    return mask;
}

void WaylandTestKeyboard::key(quint32 evdevCode, bool pressed) {
    zwp_virtual_keyboard_v1_key(keyboard, nowMs(), evdevCode,
                                pressed ? WL_KEYBOARD_KEY_STATE_PRESSED
                                        : WL_KEYBOARD_KEY_STATE_RELEASED);
}

bool WaylandTestKeyboard::settle() {
    if (wl_display_roundtrip(display) < 0)
        return false;
    QTest::qWait(kKeyGapMs);
    return true;
}
