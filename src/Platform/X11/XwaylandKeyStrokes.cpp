#include "XwaylandKeyStrokes.h"

#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Keyboard.h"
#include "Platform/X11/X11SyntheticEvents.h"
#include "Platform/X11/X11WindowProperties.h"

#include <xcb/xtest.h>

std::unique_ptr<XwaylandKeyStrokes> XwaylandKeyStrokes::open(const QByteArray& displayName) {
    if (displayName.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    std::shared_ptr<X11Connection> connection = X11Connection::open(displayName);
    if (!connection || !connection->hasExtension(&xcb_test_id))
        return nullptr;
    auto keyboard = std::make_shared<X11Keyboard>(connection);
    if (!keyboard->isValid())
        return nullptr;
    return std::unique_ptr<XwaylandKeyStrokes>(new XwaylandKeyStrokes(
        connection, std::make_unique<X11SyntheticEvents>(connection, keyboard)));
}

XwaylandKeyStrokes::XwaylandKeyStrokes(std::shared_ptr<X11Connection> connection,
                                       std::unique_ptr<X11SyntheticEvents> events)
    : connection(connection)
    , properties(std::make_unique<X11WindowProperties>(connection))
    , events(std::move(events)) {}

XwaylandKeyStrokes::~XwaylandKeyStrokes() = default;

bool XwaylandKeyStrokes::isXWindowActive() const {
    const std::optional<xcb_window_t> active =
        properties->window(connection->root(), properties->atom("_NET_ACTIVE_WINDOW"));
    return active && *active != XCB_WINDOW_NONE;
}

bool XwaylandKeyStrokes::isConnected() const {
    return connection->isAlive();
}

bool XwaylandKeyStrokes::typeText(const QString& text) {
    return events->typeText(text);
}
