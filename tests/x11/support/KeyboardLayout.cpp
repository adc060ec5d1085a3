#include "KeyboardLayout.h"

#include "ExternalCommand.h"

#include <QElapsedTimer>
#include <QTest>

#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xcb/xtest.h>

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

bool fake(const std::vector<std::pair<uint8_t, int>>& events) {
    Connection connection;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.handle)).data->root;
    for (const auto& [type, keycode] : events)
        xcb_test_fake_input(connection.handle, type, uint8_t(keycode), XCB_CURRENT_TIME, root, 0, 0,
                            XCB_NONE);
    std::free(xcb_get_input_focus_reply(connection.handle, xcb_get_input_focus(connection.handle),
                                        nullptr));
    return !xcb_connection_has_error(connection.handle);
}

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

bool KeyboardLayout::strike(const std::vector<int>& keycodes) {
    std::vector<std::pair<uint8_t, int>> events;
    for (int keycode : keycodes)
        events.insert(events.end(), {{XCB_KEY_PRESS, keycode}, {XCB_KEY_RELEASE, keycode}});
    return fake(events);
}

bool KeyboardLayout::chord(const std::vector<int>& keycodes) {
    std::vector<std::pair<uint8_t, int>> events;
    for (int keycode : keycodes)
        events.push_back({XCB_KEY_PRESS, keycode});
    for (auto keycode = keycodes.rbegin(); keycode != keycodes.rend(); ++keycode)
        events.push_back({XCB_KEY_RELEASE, *keycode});
    return fake(events);
}
