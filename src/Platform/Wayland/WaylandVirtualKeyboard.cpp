#include "WaylandVirtualKeyboard.h"

#include "Platform/Wayland/WaylandChordKeymap.h"
#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/Wayland/WaylandTextKeymap.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <QElapsedTimer>

#include <chrono>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <wayland-client.h>

namespace {

// The compositor hands a new map to the focused window before the next key, but some clients
// still read a key against the map they had. Sent this long after the map, none was lost.
constexpr std::chrono::milliseconds kKeymapSettle{30};

quint32 nowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return quint32(clock.elapsed());
}

// A sealed-off memory file holding `data` and a terminating zero, as the protocol wants it.
int keymapFile(const QByteArray& data) {
    const int fd = memfd_create("marblequill-keymap", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    const QByteArray contents = data + '\0';
    qsizetype written = 0;
    while (written < contents.size()) {
        const ssize_t n = write(fd, contents.constData() + written, contents.size() - written);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        written += n;
    }
    return fd;
}

} // namespace

std::unique_ptr<WaylandVirtualKeyboard>
WaylandVirtualKeyboard::create(std::shared_ptr<WaylandConnection> connection) {
    if (!connection || !connection->virtualKeyboardManager() || !connection->seat())
        return nullptr;
    zwp_virtual_keyboard_v1* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
        connection->virtualKeyboardManager(), connection->seat());
    // A compositor that refuses us ends the connection here.
    if (!keyboard || !connection->roundtrip())
        return nullptr;
    return std::unique_ptr<WaylandVirtualKeyboard>(
        new WaylandVirtualKeyboard(std::move(connection), keyboard));
}

WaylandVirtualKeyboard::WaylandVirtualKeyboard(std::shared_ptr<WaylandConnection> connection,
                                               zwp_virtual_keyboard_v1* keyboard)
    : connection(std::move(connection))
    , keyboard(keyboard) {}

WaylandVirtualKeyboard::~WaylandVirtualKeyboard() {
    zwp_virtual_keyboard_v1_destroy(keyboard);
    wl_display_flush(connection->display());
}

bool WaylandVirtualKeyboard::type(const std::vector<WaylandTextKeymap>& keymaps) {
    for (const WaylandTextKeymap& keymap : keymaps) {
        if (!uploadKeymap(keymap.keymap()))
            return false;
        for (const quint32 key : keymap.keys()) {
            sendKey(key, true);
            sendKey(key, false);
        }
    }
    return connection->roundtrip();
}

// Clients read shortcuts from the modifier state they are told, some also from the modifier
// keys they saw pressed: both are sent.
bool WaylandVirtualKeyboard::press(const WaylandChordKeymap& chord) {
    if (!uploadKeymap(chord.keymap()))
        return false;
    for (const quint32 modifier : chord.modifierKeys())
        sendKey(modifier, true);
    zwp_virtual_keyboard_v1_modifiers(keyboard, chord.modifierMask(), 0, 0, 0);
    sendKey(chord.key(), true);
    sendKey(chord.key(), false);
    for (auto modifier = chord.modifierKeys().rbegin(); modifier != chord.modifierKeys().rend();
         ++modifier)
        sendKey(*modifier, false);
    zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, 0, 0);
    return connection->roundtrip();
}

void WaylandVirtualKeyboard::sendKey(quint32 key, bool pressed) {
    zwp_virtual_keyboard_v1_key(keyboard, nowMs(), key,
                                pressed ? WL_KEYBOARD_KEY_STATE_PRESSED
                                        : WL_KEYBOARD_KEY_STATE_RELEASED);
}

bool WaylandVirtualKeyboard::uploadKeymap(const QByteArray& keymap) {
    const int fd = keymapFile(keymap);
    if (fd < 0)
        return false;
    // The request carries a duplicate of the descriptor.
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   quint32(keymap.size() + 1));
    close(fd);
    zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, 0, 0);
    if (!connection->roundtrip())
        return false;
    std::this_thread::sleep_for(kKeymapSettle);
    return true;
}
