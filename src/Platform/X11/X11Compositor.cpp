#include "X11Compositor.h"

#include "Platform/X11/X11WindowProperties.h"

X11Compositor::X11Compositor(std::shared_ptr<X11Connection> connection)
    : connection(connection)
    , selection(
          X11WindowProperties(connection)
              .atom(QByteArray("_NET_WM_CM_S" + QByteArray::number(screenNumber(*connection))))) {}

bool X11Compositor::isActive() const {
    if (selection == XCB_ATOM_NONE)
        return false;
    auto owner = connection->reply(xcb_get_selection_owner_reply,
                                   xcb_get_selection_owner(connection->handle(), selection));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

int X11Compositor::screenNumber(const X11Connection& connection) {
    int number = 0;
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection.handle())); screens.rem;
         xcb_screen_next(&screens), ++number) {
        if (screens.data->root == connection.root())
            return number;
    }
    return 0;
}
