#include "X11Connection.h"

#include "Platform/Foundation/Log.h"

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
    , wakeWindow(xcb_generate_id(connection)) {
    xcb_create_window(connection, 0, wakeWindow, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(connection);
    reader = std::thread([this] { read(); });
}

X11Connection::~X11Connection() {
    {
        std::lock_guard lock(arrivalMutex);
        stopping = true;
    }
    // An event sent to a window without an event mask goes to the window's creator: us.
    xcb_client_message_event_t wakeUp = {};
    wakeUp.response_type = XCB_CLIENT_MESSAGE;
    wakeUp.format = 32;
    wakeUp.window = wakeWindow;
    xcb_send_event(connection, 0, wakeWindow, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&wakeUp));
    xcb_flush(connection);
    reader.join();
    for (xcb_generic_event_t* event : arrived)
        std::free(event);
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

void X11Connection::setArrivalWatcher(std::function<void(const xcb_generic_event_t&)> watcher) {
    std::lock_guard lock(arrivalMutex);
    arrivalWatcher = std::move(watcher);
}

X11Reply<xcb_generic_event_t>
X11Connection::waitFor(const std::function<bool(const xcb_generic_event_t&)>& matches,
                       std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(arrivalMutex);
    size_t seen = 0;
    do {
        for (; seen < arrived.size(); ++seen) {
            if (matches(*arrived[seen])) {
                X11Reply<xcb_generic_event_t> event(arrived[seen]);
                arrived.erase(arrived.begin() + std::ptrdiff_t(seen));
                return event;
            }
        }
        if (readerEnded)
            return nullptr;
    } while (arrival.wait_until(lock, deadline) == std::cv_status::no_timeout ||
             seen < arrived.size());
    return nullptr;
}

void X11Connection::flush() {
    xcb_flush(connection);
}

bool X11Connection::roundTrip() {
    const auto focus = reply(xcb_get_input_focus_reply, xcb_get_input_focus(connection));
    return focus && isAlive();
}

std::optional<uint8_t> X11Connection::check(xcb_void_cookie_t cookie) {
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    if (!error)
        return std::nullopt;
    const uint8_t code = error->error_code;
    std::free(error);
    return code;
}

// The reading thread. Events that a wait for a reply on another thread reads from the socket
// come here too.
void X11Connection::read() {
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        std::unique_lock lock(arrivalMutex);
        if (stopping && isWakeUp(*event)) {
            std::free(event);
            return;
        }
        if (arrivalWatcher)
            arrivalWatcher(*event);
        arrived.push_back(event);
        arrival.notify_all();
        if (std::exchange(handlingScheduled, true))
            continue;
        lock.unlock();
        QMetaObject::invokeMethod(this, &X11Connection::handleArrived, Qt::QueuedConnection);
    }
    std::lock_guard lock(arrivalMutex);
    readerEnded = true;
    arrival.notify_all();
    if (!std::exchange(handlingScheduled, true))
        QMetaObject::invokeMethod(this, &X11Connection::handleArrived, Qt::QueuedConnection);
}

bool X11Connection::isWakeUp(const xcb_generic_event_t& event) const {
    return (event.response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
           reinterpret_cast<const xcb_client_message_event_t&>(event).window == wakeWindow;
}

void X11Connection::handleArrived() {
    for (;;) {
        xcb_generic_event_t* event = nullptr;
        {
            std::lock_guard lock(arrivalMutex);
            if (arrived.empty()) {
                handlingScheduled = false;
                if (readerEnded && !lost)
                    break;
                return;
            }
            event = arrived.front();
            arrived.pop_front();
        }
        if (!lost && event->response_type == 0)
            errorHandlers.call(*reinterpret_cast<const xcb_generic_error_t*>(event));
        else if (!lost)
            eventHandlers.call(*event);
        std::free(event);
    }
    reportLoss();
}

void X11Connection::reportLoss() {
    lost = true;
    Log::line(QStringLiteral("[X11] Lost the connection to the X server; keyboard taps and "
                             "event monitors are disabled"));
    lossHandlers.call();
}
