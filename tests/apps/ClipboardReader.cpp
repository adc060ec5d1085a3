// An application that pastes when told: a managed window of its own, and for each line "read"
// on standard input it reads the CLIPBOARD as UTF8_STRING through that same window, as an
// application's paste does, and prints what it got on a line ("(none)" without an answer).
// For "look" it asks for the clipboard's TARGETS, as GNOME Terminal does at each new clipboard,
// and prints "looked". With --second-connection it reads through a window of another
// connection of its own, as Alacritty and LibreOffice do; --class NAME gives its window another
// class than Mq_clipboard_reader. Prints "ready" once its window is mapped.
#include "XcbRequests.h"

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

std::string readClipboard(xcb_connection_t* connection, xcb_window_t window, const char* type) {
    const xcb_atom_t property = XcbRequests::intern(connection, "PASTED");
    xcb_convert_selection(connection, window, XcbRequests::intern(connection, "CLIPBOARD"),
                          XcbRequests::intern(connection, type), property, XCB_CURRENT_TIME);
    xcb_flush(connection);
    pollfd socket{xcb_get_file_descriptor(connection), POLLIN, 0};
    for (int waits = 0; waits < 40; ++waits) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool answer = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
            const auto notify = *reinterpret_cast<xcb_selection_notify_event_t*>(event);
            std::free(event);
            if (!answer)
                continue;
            if (notify.property == XCB_ATOM_NONE)
                return "(none)";
            xcb_get_property_reply_t* value =
                xcb_get_property_reply(connection,
                                       xcb_get_property(connection, 1, window, property,
                                                        XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
                                       nullptr);
            std::string text =
                value ? std::string(static_cast<const char*>(xcb_get_property_value(value)),
                                    xcb_get_property_value_length(value))
                      : "(none)";
            std::free(value);
            return text;
        }
        poll(&socket, 1, 50);
    }
    return "(none)";
}

struct Options {
    bool secondConnection = false;
    std::string className = "Mq_clipboard_reader";
};

Options optionsFrom(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--second-connection")
            options.secondConnection = true;
        else if (argument == "--class" && i + 1 < argc)
            options.className = argv[++i];
    }
    return options;
}

} // namespace

xcb_window_t readingWindow(xcb_connection_t* connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    return window;
}

int main(int argc, char** argv) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const Options options = optionsFrom(argc, argv);
    const bool secondConnection = options.secondConnection;
    xcb_connection_t* reader = secondConnection ? xcb_connect(nullptr, nullptr) : connection;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                      &eventMask);
    const std::string windowClass =
        "mq_clipboard_reader" + std::string(1, '\0') + options.className + std::string(1, '\0');
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, uint32_t(windowClass.size()), windowClass.data());
    xcb_map_window(connection, window);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    std::printf("ready\n");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        if (line != "read" && line != "look")
            continue;
        const xcb_window_t requestor = secondConnection ? readingWindow(reader) : window;
        const bool looking = line == "look";
        const std::string got =
            readClipboard(reader, requestor, looking ? "TARGETS" : "UTF8_STRING");
        std::printf("%s\n", looking ? "looked" : got.c_str());
        std::fflush(stdout);
    }
    if (secondConnection)
        xcb_disconnect(reader);
    xcb_disconnect(connection);
    return 0;
}
