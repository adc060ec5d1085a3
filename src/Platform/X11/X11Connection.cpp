#include "X11Connection.h"

#include "Platform/Foundation/Log.h"

#include <QSocketNotifier>

std::shared_ptr<X11Connection> X11Connection::open(const QByteArray& displayName) {
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::shared_ptr<X11Connection>(new X11Connection(connection, screens.data->root));
}

X11Connection::X11Connection(xcb_connection_t* connection, xcb_window_t root)
    : connection(connection)
    , rootWindow(root)
    , notifier(
          new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this)) {
    connect(notifier, &QSocketNotifier::activated, this, &X11Connection::readEvents);
}

X11Connection::~X11Connection() {
    delete notifier;
    xcb_disconnect(connection);
}

bool X11Connection::isAlive() const {
    return !lost && !xcb_connection_has_error(connection);
}

bool X11Connection::hasExtension(xcb_extension_t* extension) const {
    return extensionOpcode(extension).has_value();
}

std::optional<uint8_t> X11Connection::extensionOpcode(xcb_extension_t* extension) const {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
    if (!data || !data->present)
        return std::nullopt;
    return data->major_opcode;
}

void X11Connection::flush() {
    xcb_flush(connection);
    scheduleRead();
}

std::optional<uint8_t> X11Connection::check(xcb_void_cookie_t cookie) {
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    scheduleRead();
    if (!error)
        return std::nullopt;
    const uint8_t code = error->error_code;
    std::free(error);
    return code;
}

void X11Connection::scheduleRead() {
    if (readScheduled || lost)
        return;
    readScheduled = true;
    QMetaObject::invokeMethod(this, &X11Connection::readEvents, Qt::QueuedConnection);
}

void X11Connection::readEvents() {
    readScheduled = false;
    if (lost)
        return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        if (event->response_type == 0)
            errorHandlers.call(*reinterpret_cast<const xcb_generic_error_t*>(event));
        else
            eventHandlers.call(*event);
        std::free(event);
    }
    if (xcb_connection_has_error(connection))
        reportLoss();
}

void X11Connection::reportLoss() {
    lost = true;
    notifier->setEnabled(false);
    Log::line(QStringLiteral("[X11] Lost the connection to the X server; keyboard taps and "
                             "event monitors are disabled"));
    lossHandlers.call();
}
