#pragma once

#include "Platform/Input/GlobalEventSource.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Keyboard.h"
#include "Platform/X11/X11KeyboardGrabber.h"

#include <memory>

// Global presses from XInput 2 raw events on the root window: the server sends them whoever
// receives the press, and they cannot be consumed. Presses that our own taps take are
// reported only when the taps pass them on, so a swallowed press is never seen here.
class X11RawEventSource : public GlobalEventSource {
public:
    X11RawEventSource(std::shared_ptr<X11Connection> connection,
                      std::shared_ptr<X11Keyboard> keyboard,
                      std::shared_ptr<X11KeyboardGrabber> grabber);
    ~X11RawEventSource() override;

    bool start(Sink sink) override;
    void stop() override;

private:
    bool announceVersion();
    void select(uint32_t mask);
    void handleEvent(const xcb_generic_event_t& event);
    void handleRawKeyPress(xcb_keycode_t keycode);
    void handleRawButtonPress(uint32_t button);
    void unsubscribe();

    std::shared_ptr<X11Connection> connection;
    std::shared_ptr<X11Keyboard> keyboard;
    std::shared_ptr<X11KeyboardGrabber> grabber;
    std::optional<uint8_t> inputOpcode;
    bool versionAnnounced = false;
    Sink sink;
    X11Connection::EventHandlers::Token eventSubscription = 0;
    CallbackList<const InputEvent&>::Token passedSubscription = 0;
};
