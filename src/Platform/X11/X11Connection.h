#pragma once

#include "Platform/X11/CallbackList.h"

#include <QByteArray>
#include <QObject>

#include <xcb/xcb.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

template <typename T> struct X11ReplyDeleter {
    void operator()(T* reply) const { std::free(reply); }
};
template <typename T> using X11Reply = std::unique_ptr<T, X11ReplyDeleter<T>>;

// The input services' own connection to the X server, separate from Qt's so that our grabs
// and event selections never interfere with Qt's. A thread of its own reads the events, so
// that they are seen even while the main thread is busy; they are handled on the main thread.
class X11Connection : public QObject {
    Q_OBJECT
public:
    using EventHandlers = CallbackList<const xcb_generic_event_t&>;
    using ErrorHandlers = CallbackList<const xcb_generic_error_t&>;
    using LossHandlers = CallbackList<>;

    // Null when no X server can be reached under that name (empty: $DISPLAY). Open it on the
    // main thread: its events are read there.
    static std::shared_ptr<X11Connection> open(const QByteArray& displayName);
    ~X11Connection() override;

    xcb_connection_t* handle() const { return connection; }
    xcb_window_t root() const { return rootWindow; }
    bool isAlive() const;
    bool hasExtension(xcb_extension_t* extension) const;
    std::optional<uint8_t> extensionOpcode(xcb_extension_t* extension) const;

    EventHandlers& events() { return eventHandlers; }
    // The errors of requests sent unchecked, matched by their full_sequence.
    ErrorHandlers& errors() { return errorHandlers; }
    // Called once when the connection breaks.
    LossHandlers& losses() { return lossHandlers; }
    // Called on the reading thread with each event as it arrives, before the main thread
    // handles it; it must be quick and thread-safe. One at a time; none to remove it.
    void setArrivalWatcher(std::function<void(const xcb_generic_event_t&)> watcher);

    // Waits for the first event that `matches` and takes it out of the order of handling; the
    // events before it are handled as usual. None when the connection breaks or the time ends.
    X11Reply<xcb_generic_event_t>
    waitFor(const std::function<bool(const xcb_generic_event_t&)>& matches,
            std::chrono::milliseconds timeout);
    void flush();
    // Flushes and waits until the server has handled every request sent so far; false when
    // the connection is broken, so that what was sent may not have arrived.
    bool roundTrip();
    // Waits for a checked request; the X error code, if it failed.
    std::optional<uint8_t> check(xcb_void_cookie_t cookie);
    template <typename Reply, typename Cookie>
    X11Reply<Reply> reply(Reply* (*wait)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                          Cookie cookie) {
        xcb_generic_error_t* error = nullptr;
        X11Reply<Reply> result(wait(connection, cookie, &error));
        std::free(error);
        return result;
    }

private:
    X11Connection(xcb_connection_t* connection, xcb_window_t root);
    void read();
    bool isWakeUp(const xcb_generic_event_t& event) const;
    void handleArrived();
    void reportLoss();

    xcb_connection_t* connection;
    xcb_window_t rootWindow;
    // Receives the event that ends the reading thread.
    xcb_window_t wakeWindow;
    EventHandlers eventHandlers;
    ErrorHandlers errorHandlers;
    LossHandlers lossHandlers;
    bool lost = false;

    std::mutex arrivalMutex; // guards the members below
    std::deque<xcb_generic_event_t*> arrived;
    std::condition_variable arrival;
    bool handlingScheduled = false;
    bool readerEnded = false;
    bool stopping = false;
    std::function<void(const xcb_generic_event_t&)> arrivalWatcher;
    std::thread reader;
};
