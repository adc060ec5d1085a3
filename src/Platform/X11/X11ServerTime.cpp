#include "X11ServerTime.h"

X11ServerTime::X11ServerTime(std::shared_ptr<X11Connection> connection)
    : connection(std::move(connection))
    , clockWindow(xcb_generate_id(this->connection->handle())) {
    const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(this->connection->handle(), XCB_COPY_FROM_PARENT, clockWindow,
                      this->connection->root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
    this->connection->flush();
}

X11ServerTime::~X11ServerTime() {
    xcb_destroy_window(connection->handle(), clockWindow);
    connection->flush();
}

xcb_timestamp_t X11ServerTime::now() {
    if (!connection->isAlive())
        return XCB_CURRENT_TIME;
    // Appending nothing changes nothing but still reports the change, stamped.
    xcb_change_property(connection->handle(), XCB_PROP_MODE_APPEND, clockWindow, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection->handle());
    const X11Reply<xcb_generic_event_t> event = connection->waitFor(
        [this](const xcb_generic_event_t& event) {
            return (event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                   reinterpret_cast<const xcb_property_notify_event_t&>(event).window ==
                       clockWindow;
        },
        std::chrono::seconds(2));
    return event ? reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time
                 : XCB_CURRENT_TIME;
}
