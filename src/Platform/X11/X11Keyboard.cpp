#include "X11Keyboard.h"

#include "Platform/Input/VirtualKey.h"
#include "Platform/X11/X11KeysymTable.h"

#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

#include <algorithm>

namespace {

// The leading fields every XKB event shares.
struct XkbEventHeader {
    uint8_t responseType;
    uint8_t xkbType;
    uint16_t sequence;
    xcb_timestamp_t time;
    uint8_t deviceId;
};

// Where a core event's state holds the layout group.
constexpr uint16_t groupBits = 0x6000;

} // namespace

X11Keyboard::X11Keyboard(std::shared_ptr<X11Connection> connection)
    : connection(std::move(connection))
    , context(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    if (!context || !setUpExtension())
        return;
    load();
    if (!isValid())
        return;
    selectNotifications();
    subscription = this->connection->events().add(
        [this](const xcb_generic_event_t& event) { handleEvent(event); });
}

X11Keyboard::~X11Keyboard() {
    if (subscription)
        connection->events().remove(subscription);
}

bool X11Keyboard::setUpExtension() {
    if (!xkb_x11_setup_xkb_extension(
            connection->handle(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkbEventBase, nullptr))
        return false;
    deviceId = xkb_x11_get_core_keyboard_device_id(connection->handle());
    if (deviceId < 0)
        return false;
    // Presses taken by our grabs would otherwise carry the state without the layout group, so
    // that a second layout's letters came out as the first layout's.
    constexpr uint32_t flags = XCB_XKB_PER_CLIENT_FLAG_GRABS_USE_XKB_STATE |
                               XCB_XKB_PER_CLIENT_FLAG_LOOKUP_STATE_WHEN_GRABBED;
    connection->reply(xcb_xkb_per_client_flags_reply,
                      xcb_xkb_per_client_flags(connection->handle(),
                                               xcb_xkb_device_spec_t(deviceId), flags, flags, 0, 0,
                                               0));
    return true;
}

void X11Keyboard::selectNotifications() {
    constexpr uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    constexpr uint16_t mapParts =
        XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
        XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
        XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    constexpr uint16_t stateParts =
        XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH |
        XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
        XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
    xcb_xkb_select_events_details_t details = {};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = stateParts;
    details.stateDetails = stateParts;
    xcb_xkb_select_events_aux(connection->handle(), xcb_xkb_device_spec_t(deviceId), events, 0, 0,
                              mapParts, mapParts, &details);
    connection->flush();
}

void X11Keyboard::load() {
    xcb_connection_t* c = connection->handle();
    std::unique_ptr<xkb_keymap, XkbDeleter> newKeymap(
        xkb_x11_keymap_new_from_device(context.get(), c, deviceId, XKB_KEYMAP_COMPILE_NO_FLAGS));
    const auto mapping =
        connection->reply(xcb_get_modifier_mapping_reply, xcb_get_modifier_mapping(c));
    if (!newKeymap || !mapping)
        return;
    keymap = std::move(newKeymap);
    lookupState.reset(xkb_state_new(keymap.get()));
    serverState.reset(xkb_x11_state_new_from_device(keymap.get(), c, deviceId));
    modifierMap = X11ModifierMap::fromMapping(
        *mapping, [this](xcb_keycode_t keycode) { return baseKeysyms(keycode, 0); });
}

void X11Keyboard::handleEvent(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) != xkbEventBase)
        return;
    const auto& header = reinterpret_cast<const XkbEventHeader&>(event);
    if (header.deviceId != deviceId)
        return;
    switch (header.xkbType) {
    case XCB_XKB_STATE_NOTIFY: {
        const auto& state = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
        xkb_state_update_mask(serverState.get(), state.baseMods, state.latchedMods,
                              state.lockedMods, xkb_layout_index_t(state.baseGroup),
                              xkb_layout_index_t(state.latchedGroup), state.lockedGroup);
        break;
    }
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
        if (!(reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t&>(event).changed &
              XCB_XKB_NKN_DETAIL_KEYCODES))
            break;
        [[fallthrough]];
    case XCB_XKB_MAP_NOTIFY:
        load();
        changeHandlers.call();
        break;
    default:
        break;
    }
}

void X11Keyboard::setLookupState(uint16_t state) const {
    const xkb_layout_index_t group = (state >> 13) & 3;
    xkb_state_update_mask(lookupState.get(), state & 0xff, 0, 0, 0, 0, group);
}

xkb_keysym_t X11Keyboard::keysym(xcb_keycode_t keycode, uint16_t state) const {
    setLookupState(state);
    return xkb_state_key_get_one_sym(lookupState.get(), keycode);
}

InputEvent X11Keyboard::keyDown(xcb_keycode_t keycode, uint16_t state) const {
    setLookupState(state);
    InputEvent event{InputEventType::keyDown, VirtualKey::Unknown, modifierMap.flags(state), {}};
    const int size = xkb_state_key_get_utf8(lookupState.get(), keycode, nullptr, 0);
    if (size > 0) {
        QByteArray text(size + 1, '\0');
        xkb_state_key_get_utf8(lookupState.get(), keycode, text.data(), size_t(text.size()));
        event.characters = QString::fromUtf8(text.constData(), size);
    }
    event.keyCode = virtualKey(keycode, xkb_state_key_get_layout(lookupState.get(), keycode));
    // A key of a non-Latin layout is known by its place in the first layout, as shortcuts are.
    if (event.keyCode == VirtualKey::Unknown)
        event.keyCode = virtualKey(keycode, 0);
    return event;
}

uint16_t X11Keyboard::currentState() const {
    const xkb_mod_mask_t mods =
        xkb_state_serialize_mods(serverState.get(), XKB_STATE_MODS_EFFECTIVE);
    const xkb_layout_index_t group =
        xkb_state_serialize_layout(serverState.get(), XKB_STATE_LAYOUT_EFFECTIVE);
    return uint16_t((mods & 0xff) | ((group & 3) << 13));
}

std::vector<xkb_keysym_t> X11Keyboard::baseKeysyms(xcb_keycode_t keycode,
                                                   xkb_layout_index_t layout) const {
    const xkb_keysym_t* keysyms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap.get(), keycode, layout, 0, &keysyms);
    return std::vector<xkb_keysym_t>(keysyms, keysyms + std::max(count, 0));
}

quint16 X11Keyboard::virtualKey(xcb_keycode_t keycode, xkb_layout_index_t layout) const {
    for (xkb_keysym_t keysym : baseKeysyms(keycode, layout)) {
        const quint16 key = X11KeysymTable::virtualKey(keysym);
        if (key != VirtualKey::Unknown)
            return key;
    }
    return VirtualKey::Unknown;
}

std::vector<xcb_keycode_t> X11Keyboard::allKeycodes() const {
    std::vector<xcb_keycode_t> keycodes;
    if (!isValid())
        return keycodes;
    const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap.get()), 255);
    for (xkb_keycode_t keycode = xkb_keymap_min_keycode(keymap.get()); keycode <= last; ++keycode)
        keycodes.push_back(xcb_keycode_t(keycode));
    return keycodes;
}

std::optional<X11Keyboard::KeyStroke> X11Keyboard::strokeFor(xkb_keysym_t keysym,
                                                             bool baseLevelOnly) const {
    if (!isValid())
        return std::nullopt;
    setLookupState(currentState() & groupBits);
    const xkb_level_index_t levels = baseLevelOnly ? 1 : 2;
    for (xkb_level_index_t level = 0; level < levels; ++level) {
        for (xcb_keycode_t keycode : allKeycodes()) {
            if (isModifierKey(keycode))
                continue;
            const xkb_layout_index_t layout = xkb_state_key_get_layout(lookupState.get(), keycode);
            if (layout == XKB_LAYOUT_INVALID || !typesAtLevel(keycode, layout, level, keysym))
                continue;
            if (const std::optional<bool> shift = shiftFor(keycode, layout, level))
                return KeyStroke{keycode, *shift};
        }
    }
    return std::nullopt;
}

bool X11Keyboard::typesAtLevel(xcb_keycode_t keycode, xkb_layout_index_t layout,
                               xkb_level_index_t level, xkb_keysym_t keysym) const {
    const xkb_keysym_t* keysyms = nullptr;
    const int count =
        xkb_keymap_key_get_syms_by_level(keymap.get(), keycode, layout, level, &keysyms);
    return count == 1 && keysyms[0] == keysym;
}

// Whether the level is reached with Shift or with nothing; none when it takes other modifiers.
std::optional<bool> X11Keyboard::shiftFor(xcb_keycode_t keycode, xkb_layout_index_t layout,
                                          xkb_level_index_t level) const {
    const xkb_mod_mask_t shift = 1u << xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);
    xkb_mod_mask_t masks[8];
    const size_t count =
        xkb_keymap_key_get_mods_for_level(keymap.get(), keycode, layout, level, masks, 8);
    for (size_t i = 0; i < count; ++i) {
        if (masks[i] == 0 || masks[i] == shift)
            return masks[i] == shift;
    }
    return std::nullopt;
}

std::vector<xcb_keycode_t> X11Keyboard::unmappedKeycodes() const {
    std::vector<xcb_keycode_t> keycodes;
    for (xcb_keycode_t keycode : allKeycodes()) {
        if (xkb_keymap_num_layouts_for_key(keymap.get(), keycode) == 0 && !isModifierKey(keycode))
            keycodes.push_back(keycode);
    }
    return keycodes;
}

std::vector<xcb_keycode_t> X11Keyboard::keycodesFor(quint16 key) const {
    std::vector<xcb_keycode_t> found;
    if (key == VirtualKey::Unknown)
        return found;
    for (xcb_keycode_t keycode : allKeycodes()) {
        if (virtualKey(keycode, 0) == key)
            found.push_back(keycode);
    }
    return found;
}

std::optional<xcb_keycode_t> X11Keyboard::keycodeFor(xkb_keysym_t keysym) const {
    for (xcb_keycode_t keycode : allKeycodes()) {
        const std::vector<xkb_keysym_t> keysyms = baseKeysyms(keycode, 0);
        if (std::find(keysyms.begin(), keysyms.end(), keysym) != keysyms.end())
            return keycode;
    }
    return std::nullopt;
}

std::vector<xcb_keycode_t> X11Keyboard::pressableKeycodes() const {
    std::vector<xcb_keycode_t> keycodes;
    for (xcb_keycode_t keycode : allKeycodes()) {
        if (!isModifierKey(keycode))
            keycodes.push_back(keycode);
    }
    return keycodes;
}

bool X11Keyboard::isModifierKey(xcb_keycode_t keycode) const {
    if (modifierMap.isModifierKeycode(keycode))
        return true;
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap.get(), keycode);
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
        const std::vector<xkb_keysym_t> keysyms = baseKeysyms(keycode, layout);
        if (std::any_of(keysyms.begin(), keysyms.end(), X11KeysymTable::isModifier))
            return true;
    }
    return false;
}
