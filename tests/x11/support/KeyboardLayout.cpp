#include "KeyboardLayout.h"

#include "ExternalCommand.h"

#include <QElapsedTimer>
#include <QTest>

#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <memory>

namespace {

struct Connection {
    Connection()
        : handle(xcb_connect(nullptr, nullptr)) {
        std::free(
            xcb_xkb_use_extension_reply(handle, xcb_xkb_use_extension(handle, 1, 0), nullptr));
    }
    ~Connection() { xcb_disconnect(handle); }
    xcb_connection_t* handle;
};

} // namespace

KeyboardLayout::~KeyboardLayout() {
    set(QStringLiteral("us"));
}

// Clients learn of a new keymap or group from notifications: give them a moment to read them,
// as a user's next key press would.
void KeyboardLayout::settle() {
    QTest::qWait(150);
}

bool KeyboardLayout::set(const QString& layouts) {
    const bool succeeded =
        ExternalCommand::run(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layouts})
            .succeeded;
    settle();
    return succeeded;
}

bool KeyboardLayout::activate(int group) {
    Connection connection;
    xcb_xkb_latch_lock_state(connection.handle, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, uint8_t(group), 0,
                             0, 0);
    xcb_flush(connection.handle);
    QElapsedTimer waited;
    waited.start();
    while (activeGroup() != group) {
        if (waited.elapsed() > 5000)
            return false;
        QTest::qWait(10);
    }
    settle();
    return true;
}

int KeyboardLayout::activeGroup() {
    Connection connection;
    std::unique_ptr<xcb_xkb_get_state_reply_t, decltype(&std::free)> state(
        xcb_xkb_get_state_reply(connection.handle,
                                xcb_xkb_get_state(connection.handle, XCB_XKB_ID_USE_CORE_KBD),
                                nullptr),
        &std::free);
    return state ? state->lockedGroup : -1;
}
