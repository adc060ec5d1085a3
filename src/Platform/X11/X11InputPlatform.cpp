#include "X11InputPlatform.h"

#include "Platform/X11/X11Accessibility.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Keyboard.h"
#include "Platform/X11/X11KeyboardGrabber.h"
#include "Platform/X11/X11RawEventSource.h"
#include "Platform/X11/X11SyntheticEvents.h"

std::unique_ptr<InputPlatform> X11InputPlatform::create(const QByteArray& displayName) {
    using Session = X11Accessibility::Session;
    if (isWaylandSession())
        return InputPlatform::createUnavailable(
            std::make_shared<X11Accessibility>(Session::wayland, nullptr));
    std::shared_ptr<X11Connection> connection = X11Connection::open(displayName);
    if (!connection)
        return InputPlatform::createUnavailable(
            std::make_shared<X11Accessibility>(Session::none, nullptr));
    auto keyboard = std::make_shared<X11Keyboard>(connection);
    auto grabber = std::make_shared<X11KeyboardGrabber>(connection, keyboard);
    return std::make_unique<InputPlatform>(InputPlatform::Services{
        grabber, std::make_shared<X11RawEventSource>(connection, keyboard, grabber),
        std::make_shared<X11SyntheticEvents>(connection, keyboard),
        std::make_shared<X11Accessibility>(Session::x11, connection)});
}

bool X11InputPlatform::isWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
