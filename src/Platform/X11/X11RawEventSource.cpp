#include "X11RawEventSource.h"

#include <xcb/xinput.h>

namespace {

std::optional<InputEventType> mouseDownType(uint32_t button) {
    switch (button) {
    case 1:
        return InputEventType::leftMouseDown;
    case 3:
        return InputEventType::rightMouseDown;
    default: // middle button, wheel steps
        return std::nullopt;
    }
}

} // namespace

X11RawEventSource::X11RawEventSource(std::shared_ptr<X11Connection> connection,
                                     std::shared_ptr<X11Keyboard> keyboard,
                                     std::shared_ptr<X11KeyboardGrabber> grabber)
    : connection(std::move(connection))
    , keyboard(std::move(keyboard))
    , grabber(std::move(grabber))
    , inputOpcode(this->connection->extensionOpcode(&xcb_input_id)) {}

X11RawEventSource::~X11RawEventSource() {
    stop();
}

bool X11RawEventSource::start(Sink eventSink) {
    if (!connection->isAlive() || !keyboard->isValid() || !inputOpcode || !announceVersion())
        return false;
    sink = std::move(eventSink);
    if (!eventSubscription) {
        eventSubscription = connection->events().add(
            [this](const xcb_generic_event_t& event) { handleEvent(event); });
        passedSubscription = grabber->passedPresses().add([this](const InputEvent& event) {
            if (sink)
                sink(event);
        });
    }
    select(XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS);
    return true;
}

void X11RawEventSource::stop() {
    if (!eventSubscription)
        return;
    select(0);
    unsubscribe();
    sink = nullptr;
}

void X11RawEventSource::unsubscribe() {
    connection->events().remove(eventSubscription);
    grabber->passedPresses().remove(passedSubscription);
    eventSubscription = 0;
    passedSubscription = 0;
}

bool X11RawEventSource::announceVersion() {
    // From version 2.1 on, raw events arrive even while another client grabs the device.
    if (!versionAnnounced) {
        const auto version =
            connection->reply(xcb_input_xi_query_version_reply,
                              xcb_input_xi_query_version(connection->handle(), 2, 2));
        versionAnnounced = version && (version->major_version > 2 || (version->major_version == 2 &&
                                                                      version->minor_version >= 1));
    }
    return versionAnnounced;
}

void X11RawEventSource::select(uint32_t mask) {
    struct {
        xcb_input_event_mask_t header;
        uint32_t bits;
    } selection = {{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
    xcb_input_xi_select_events(connection->handle(), connection->root(), 1, &selection.header);
    connection->flush();
}

void X11RawEventSource::handleEvent(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC)
        return;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != *inputOpcode)
        return;
    if (generic.event_type == XCB_INPUT_RAW_KEY_PRESS)
        handleRawKeyPress(
            xcb_keycode_t(reinterpret_cast<const xcb_input_raw_key_press_event_t&>(event).detail));
    else if (generic.event_type == XCB_INPUT_RAW_BUTTON_PRESS)
        handleRawButtonPress(
            reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event).detail);
}

void X11RawEventSource::handleRawKeyPress(xcb_keycode_t keycode) {
    // Modifier keys change the state of other presses; they are no presses of their own.
    if (keyboard->isModifierKey(keycode))
        return;
    const uint16_t state = keyboard->currentState();
    // The taps' own presses are reported once the taps have passed them.
    if (grabber->takes(keycode, state))
        return;
    sink(keyboard->keyDown(keycode, state));
}

void X11RawEventSource::handleRawButtonPress(uint32_t button) {
    const std::optional<InputEventType> type = mouseDownType(button);
    if (!type)
        return;
    InputEvent event;
    event.type = *type;
    event.modifierFlags = keyboard->modifiers().flags(keyboard->currentState());
    sink(event);
}
