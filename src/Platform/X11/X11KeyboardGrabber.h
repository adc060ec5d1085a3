#pragma once

#include "Platform/Input/EventTap.h"
#include "Platform/Input/EventTapBackend.h"
#include "Platform/X11/X11Compose.h"
#include "Platform/X11/X11FrozenKeyWatchdog.h"
#include "Platform/X11/X11Keyboard.h"
#include "Platform/X11/X11PassiveGrabs.h"

#include <memory>

// Event taps on X11: the watched scopes become passive grabs on the root window. While every
// key is watched, each grabbed press freezes the keyboard until the chain has decided: a
// passed press is replayed to the focused window exactly as if there were no grab (the grab
// ends, so its release goes there too); a swallowed press is dropped by ending the grab, and
// its release reaches the focused window as key releases do on systems whose taps only see
// presses. A press the main thread leaves too long is passed on by the watchdog. Shortcuts
// alone, always swallowed, are grabbed without freezing the keyboard.
// A press swallowed while Alt or Super is held would leave the focused window seeing only the
// modifier's press and release, a lone tap that opens its menu bar for the keyboard: a stroke of
// a key code without keysyms, one the grabs leave out so that it reaches that window, goes
// between them. With Shift or Ctrl held as well there is no lone tap (their presses reach the
// window), and no stroke: a held shortcut keeps its key repeat.
class X11KeyboardGrabber : public EventTapBackend {
public:
    X11KeyboardGrabber(std::shared_ptr<X11Connection> connection,
                       std::shared_ptr<X11Keyboard> keyboard);
    ~X11KeyboardGrabber() override;

    bool isAvailable() const override;
    void attach(EventTapChain& chain) override;
    void watch(const std::vector<EventTapScope>& scopes) override;
    void separateHeldModifiers() override;

    // Whether a press of `keycode` in `state` comes to the taps instead of an application.
    bool takes(xcb_keycode_t keycode, uint16_t state) const;
    // Presses the taps passed on to the focused window.
    CallbackList<const InputEvent&>& passedPresses() { return passed; }

private:
    std::map<xcb_keycode_t, KeyGrabRequest> requests() const;
    void handleEvent(const xcb_generic_event_t& event);
    void handlePress(const xcb_key_press_event_t& press);
    bool watchesAllKeys() const;
    // Text typed while every key is watched goes through dead keys and compose sequences.
    void compose(InputEvent& event, const xcb_key_press_event_t& press);
    void answer(EventTap::Result result, uint16_t state);
    // Whether taking a key or click in `state` leaves the focused window seeing a lone tap of
    // Alt or Super.
    bool leavesLoneModifierTap(uint16_t state) const;
    void strikeNeutralKey();
    void regrab();

    std::shared_ptr<X11Connection> connection;
    std::shared_ptr<X11Keyboard> keyboard;
    X11PassiveGrabs grabs;
    X11Compose composer;
    X11FrozenKeyWatchdog watchdog;
    EventTapChain* chain = nullptr;
    std::vector<EventTapScope> scopes;
    // Left out of the grabs, for strikeNeutralKey; none when every key code has keysyms.
    std::optional<xcb_keycode_t> neutralKey;
    CallbackList<const InputEvent&> passed;
    X11Connection::EventHandlers::Token eventSubscription = 0;
    X11Connection::LossHandlers::Token lossSubscription = 0;
    CallbackList<>::Token keymapSubscription = 0;
};
