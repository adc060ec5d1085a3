#pragma once

#include "Platform/X11/CallbackList.h"

#include <QByteArray>
#include <QObject>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

class QSocketNotifier;

template <typename T> struct X11ReplyDeleter {
    void operator()(T* reply) const { std::free(reply); }
};
template <typename T> using X11Reply = std::unique_ptr<T, X11ReplyDeleter<T>>;

// The input services' own connection to the X server, separate from Qt's so that our grabs
// and event selections never interfere with Qt's. Its events are read on the main thread.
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

    void flush();
    // Waits for a checked request; the X error code, if it failed.
    std::optional<uint8_t> check(xcb_void_cookie_t cookie);
    template <typename Reply, typename Cookie>
    X11Reply<Reply> reply(Reply* (*wait)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                          Cookie cookie) {
        xcb_generic_error_t* error = nullptr;
        X11Reply<Reply> result(wait(connection, cookie, &error));
        std::free(error);
        scheduleRead();
        return result;
    }

private:
    X11Connection(xcb_connection_t* connection, xcb_window_t root);
    void readEvents();
    // A wait for a reply may move events from the socket into xcb's queue, where the socket
    // notifier no longer sees them: read them in the next turn of the event loop.
    void scheduleRead();
    void reportLoss();

    xcb_connection_t* connection;
    xcb_window_t rootWindow;
    QSocketNotifier* notifier;
    EventHandlers eventHandlers;
    ErrorHandlers errorHandlers;
    LossHandlers lossHandlers;
    bool lost = false;
    bool readScheduled = false;
};
