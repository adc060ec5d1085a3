#include "X11KeyboardGrabber.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Input/EventTapChain.h"
#include "Platform/Input/ModifierFlag.h"

#include <xcb/xtest.h>

#include <algorithm>

X11KeyboardGrabber::X11KeyboardGrabber(std::shared_ptr<X11Connection> connection,
                                       std::shared_ptr<X11Keyboard> keyboard)
    : connection(connection)
    , keyboard(std::move(keyboard))
    , grabs(connection)
    , watchdog(connection) {
    eventSubscription =
        connection->events().add([this](const xcb_generic_event_t& event) { handleEvent(event); });
    lossSubscription = connection->losses().add([this] {
        if (chain)
            chain->reportDisabled();
    });
    keymapSubscription = this->keyboard->changes().add([this] { regrab(); });
}

X11KeyboardGrabber::~X11KeyboardGrabber() {
    keyboard->changes().remove(keymapSubscription);
    connection->losses().remove(lossSubscription);
    connection->events().remove(eventSubscription);
}

bool X11KeyboardGrabber::isAvailable() const {
    return connection->isAlive() && keyboard->isValid();
}

void X11KeyboardGrabber::attach(EventTapChain& tapChain) {
    chain = &tapChain;
}

void X11KeyboardGrabber::watch(const std::vector<EventTapScope>& watched) {
    scopes = watched;
    if (!watchesAllKeys())
        composer.reset();
    // The highest free key code: lent keys and xdotool's scratch key are taken from the lowest.
    const std::vector<xcb_keycode_t> unmapped = keyboard->unmappedKeycodes();
    neutralKey = unmapped.empty() ? std::nullopt : std::optional(unmapped.back());
    if (connection->isAlive())
        grabs.set(requests());
    watchdog.setSynchronous(watchesAllKeys());
}

bool X11KeyboardGrabber::takes(xcb_keycode_t keycode, uint16_t state) const {
    return grabs.covers(keycode, state);
}

std::map<xcb_keycode_t, KeyGrabRequest> X11KeyboardGrabber::requests() const {
    std::map<xcb_keycode_t, KeyGrabRequest> requests;
    const X11ModifierMap& modifiers = keyboard->modifiers();
    if (watchesAllKeys()) {
        const uint16_t shortcutModifiers = modifiers.state(ModifierFlag::Command).value_or(0) |
                                           modifiers.state(ModifierFlag::Control).value_or(0);
        for (xcb_keycode_t keycode : keyboard->pressableKeycodes()) {
            if (keycode != neutralKey)
                requests[keycode] =
                    KeyGrabRequest{true, modifiers.inUse(), shortcutModifiers, {}, true};
        }
    }
    for (const EventTapScope& scope : scopes) {
        const std::optional<uint16_t> base = modifiers.state(scope.requiredFlags());
        if (scope.isAllKeys() || !base)
            continue;
        for (xcb_keycode_t keycode : keyboard->keycodesFor(scope.keyCode())) {
            KeyGrabRequest& request = requests[keycode];
            // A grab on every combination already brings this shortcut.
            if (request.anyModifier)
                continue;
            for (uint16_t locks : modifiers.lockVariants())
                request.modifiers.insert(uint16_t(*base | locks));
        }
    }
    return requests;
}

void X11KeyboardGrabber::handleEvent(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) == XCB_KEY_PRESS)
        handlePress(reinterpret_cast<const xcb_key_press_event_t&>(event));
}

bool X11KeyboardGrabber::watchesAllKeys() const {
    return std::any_of(scopes.begin(), scopes.end(),
                       [](const EventTapScope& scope) { return scope.isAllKeys(); });
}

void X11KeyboardGrabber::handlePress(const xcb_key_press_event_t& press) {
    InputEvent event = keyboard->keyDown(press.detail, press.state);
    if (!watchdog.takeUp()) {
        Log::line(QStringLiteral("[EventTap] A key press waited too long for an answer and went "
                                 "on to the focused window"));
        passed.call(event);
        return;
    }
    compose(event, press);
    const EventTap::Result result = chain ? chain->dispatch(event) : EventTap::Result::pass;
    answer(result, press.state);
    if (result == EventTap::Result::pass)
        passed.call(event);
}

void X11KeyboardGrabber::compose(InputEvent& event, const xcb_key_press_event_t& press) {
    // Shortcuts type no text and leave a sequence alone.
    if (!watchesAllKeys() || event.modifierFlags & (ModifierFlag::Command | ModifierFlag::Control))
        return;
    if (const auto text = composer.feed(keyboard->keysym(press.detail, press.state)))
        event.characters = *text;
}

void X11KeyboardGrabber::answer(EventTap::Result result, uint16_t state) {
    if (result == EventTap::Result::pass) {
        xcb_allow_events(connection->handle(), XCB_ALLOW_REPLAY_KEYBOARD, XCB_CURRENT_TIME);
    } else {
        xcb_ungrab_keyboard(connection->handle(), XCB_CURRENT_TIME);
        // After the grab has ended, so that the stroke goes to the focused window.
        if (leavesLoneModifierTap(state))
            strikeNeutralKey();
    }
    connection->flush();
}

void X11KeyboardGrabber::separateHeldModifiers() {
    if (!connection->isAlive())
        return;
    const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&free)> pointer(
        xcb_query_pointer_reply(connection->handle(),
                                xcb_query_pointer(connection->handle(), connection->root()),
                                nullptr),
        &free);
    // Released already: the application has seen the tap, and a stroke now would not undo it.
    if (!pointer || !leavesLoneModifierTap(pointer->mask))
        return;
    strikeNeutralKey();
    connection->flush();
}

bool X11KeyboardGrabber::leavesLoneModifierTap(uint16_t state) const {
    const X11ModifierMap& modifiers = keyboard->modifiers();
    const auto held = [&](quint64 flag) { return state & modifiers.state(flag).value_or(0); };
    return (held(ModifierFlag::Option) || held(ModifierFlag::Control)) &&
           !held(ModifierFlag::Shift) && !held(ModifierFlag::Command);
}

void X11KeyboardGrabber::strikeNeutralKey() {
    if (!neutralKey || !connection->hasExtension(&xcb_test_id))
        return;
    for (uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE})
        xcb_test_fake_input(connection->handle(), type, *neutralKey, XCB_CURRENT_TIME, XCB_NONE, 0,
                            0, 0);
}

void X11KeyboardGrabber::regrab() {
    // Only the keys whose grabs the new keymap changes are grabbed afresh: programs that give a
    // key code a keysym for one stroke (xdotool, on-screen keyboards) change the keymap around
    // each stroke, and a press must never find its key ungrabbed meanwhile.
    watch(scopes);
}
