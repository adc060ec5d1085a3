#include "X11Compositor.h"

#include "Platform/X11/X11WindowProperties.h"

#include <algorithm>

X11Compositor::X11Compositor(std::shared_ptr<X11Connection> connection)
    : connection(connection)
    , selection(
          X11WindowProperties(connection)
              .atom(QByteArray("_NET_WM_CM_S" + QByteArray::number(screenNumber(*connection)))))
    , blurRegion(X11WindowProperties(connection).atom("_KDE_NET_WM_BLUR_BEHIND_REGION")) {}

bool X11Compositor::isActive() const {
    if (selection == XCB_ATOM_NONE)
        return false;
    auto owner = connection->reply(xcb_get_selection_owner_reply,
                                   xcb_get_selection_owner(connection->handle(), selection));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

bool X11Compositor::canBlurBehind() const {
    if (blurRegion == XCB_ATOM_NONE || !isActive())
        return false;
    auto listed = connection->reply(xcb_list_properties_reply,
                                    xcb_list_properties(connection->handle(), connection->root()));
    if (!listed)
        return false;
    const xcb_atom_t* properties = xcb_list_properties_atoms(listed.get());
    const xcb_atom_t* end = properties + xcb_list_properties_atoms_length(listed.get());
    return std::find(properties, end, blurRegion) != end;
}

void X11Compositor::setBlurBehind(quint64 nativeWindow, bool blur) {
    if (blurRegion == XCB_ATOM_NONE || !connection->isAlive())
        return;
    const auto window = static_cast<xcb_window_t>(nativeWindow);
    if (blur)
        xcb_change_property(connection->handle(), XCB_PROP_MODE_REPLACE, window, blurRegion,
                            XCB_ATOM_CARDINAL, 32, 0, nullptr);
    else
        xcb_delete_property(connection->handle(), window, blurRegion);
    connection->flush();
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
