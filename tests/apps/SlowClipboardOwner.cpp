// A clipboard owner as a slow clipboard bridge is one (remote desktops, virtual machines): it
// offers many targets and hands each out only after a pause.
//   mq_slow_clipboard_owner <targets> <pause in ms>
// Prints "ready" once it owns the clipboard; ends when another client takes it.
#include "XcbRequests.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const int count = std::atoi(argv[1]);
    const std::chrono::milliseconds pause(std::atoi(argv[2]));
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> closing(connection,
                                                                               &xcb_disconnect);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = XcbRequests::intern(connection, "CLIPBOARD");
    const xcb_atom_t targetsAtom = XcbRequests::intern(connection, "TARGETS");
    std::vector<xcb_atom_t> offered{targetsAtom};
    for (int i = 0; i < count; ++i)
        offered.push_back(
            XcbRequests::intern(connection, ("application/x-slow-" + std::to_string(i)).c_str()));
    xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
    // A round trip: the server has made us the owner once it answers.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    std::printf("ready\n");
    std::fflush(stdout);

    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const uint8_t type = event->response_type & 0x7f;
        const auto request = *reinterpret_cast<const xcb_selection_request_event_t*>(event);
        std::free(event);
        if (type == XCB_SELECTION_CLEAR)
            return 0;
        if (type != XCB_SELECTION_REQUEST)
            continue;
        if (request.target == targetsAtom) {
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor,
                                request.property, XCB_ATOM_ATOM, 32, uint32_t(offered.size()),
                                offered.data());
        } else {
            std::this_thread::sleep_for(pause);
            const char data[] = "slow";
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor,
                                request.property, request.target, 8, sizeof data - 1, data);
        }
        XcbRequests::notifySelection(connection, request, request.property);
    }
    return 0;
}
