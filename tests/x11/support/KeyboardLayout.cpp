#include "KeyboardLayout.h"

#include "ExternalCommand.h"

// The header names a member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>

namespace {

bool lockGroup(int group) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool locked = false;
    if (!xcb_connection_has_error(connection)) {
        xcb_xkb_use_extension_reply_t* use = xcb_xkb_use_extension_reply(
            connection,
            xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
            nullptr);
        if (use && use->supported) {
            const xcb_void_cookie_t cookie = xcb_xkb_latch_lock_state_checked(
                connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, group, 0, 0, 0);
            xcb_generic_error_t* error = xcb_request_check(connection, cookie);
            locked = !error;
            std::free(error);
        }
        std::free(use);
    }
    xcb_disconnect(connection);
    return locked;
}

} // namespace

bool KeyboardLayout::use(const QString& layouts, int group) {
    return ExternalCommand::run(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layouts})
               .succeeded &&
           lockGroup(group);
}
