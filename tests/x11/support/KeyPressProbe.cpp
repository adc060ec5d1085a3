#include "KeyPressProbe.h"

#include <cstdlib>

KeyPressProbe::KeyPressProbe()
    : connection(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection))
        return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    window = xcb_generate_id(connection);
    // Unmanaged, so that it has the focus as soon as it asks.
    const uint32_t values[] = {1, XCB_EVENT_MASK_KEY_PRESS};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(connection, window);
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    ready = focus && focus->focus == window;
    std::free(focus);
    recorder = std::thread([this] { record(); });
}

KeyPressProbe::~KeyPressProbe() {
    if (recorder.joinable()) {
        // A client message without an event mask goes to the window's creator, ending the
        // recorder's wait.
        xcb_client_message_event_t end = {};
        end.response_type = XCB_CLIENT_MESSAGE;
        end.format = 32;
        end.window = window;
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&end));
        xcb_flush(connection);
        recorder.join();
    }
    xcb_disconnect(connection);
}

std::vector<KeyPressProbe::Press> KeyPressProbe::presses() const {
    std::lock_guard lock(mutex);
    return received;
}

void KeyPressProbe::record() {
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
            std::lock_guard lock(mutex);
            received.push_back({reinterpret_cast<xcb_key_press_event_t*>(event)->detail,
                                std::chrono::steady_clock::now()});
        }
        std::free(event);
        if (type == XCB_CLIENT_MESSAGE)
            return;
    }
}
