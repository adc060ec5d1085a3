#include "KeyStrokes.h"

#include <xcb/xtest.h>

#include <cstdlib>
#include <utility>

namespace {

bool fake(const std::vector<std::pair<uint8_t, int>>& events) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    for (const auto& [type, keycode] : events)
        xcb_test_fake_input(connection, type, uint8_t(keycode), XCB_CURRENT_TIME, root, 0, 0,
                            XCB_NONE);
    // A round trip: the server has taken every event when it answers.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    const bool succeeded = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return succeeded;
}

} // namespace

bool KeyStrokes::strike(const std::vector<int>& keycodes) {
    std::vector<std::pair<uint8_t, int>> events;
    for (int keycode : keycodes)
        events.insert(events.end(), {{XCB_KEY_PRESS, keycode}, {XCB_KEY_RELEASE, keycode}});
    return fake(events);
}

bool KeyStrokes::chord(const std::vector<int>& keycodes) {
    std::vector<std::pair<uint8_t, int>> events;
    for (int keycode : keycodes)
        events.push_back({XCB_KEY_PRESS, keycode});
    for (auto keycode = keycodes.rbegin(); keycode != keycodes.rend(); ++keycode)
        events.push_back({XCB_KEY_RELEASE, *keycode});
    return fake(events);
}
