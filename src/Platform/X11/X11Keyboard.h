#pragma once

#include "Platform/Input/InputEvent.h"
#include "Platform/X11/CallbackList.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11ModifierMap.h"

#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <optional>
#include <vector>

// The core keyboard as the X server describes it: its keymap with the active layouts, the
// modifier roles, and its current state, all kept up to date through XKB notifications.
class X11Keyboard {
public:
    explicit X11Keyboard(std::shared_ptr<X11Connection> connection);
    ~X11Keyboard();
    X11Keyboard(const X11Keyboard&) = delete;
    X11Keyboard& operator=(const X11Keyboard&) = delete;

    bool isValid() const { return keymap != nullptr; }

    // A press of `keycode` in a core event's `state` (modifiers and layout group).
    InputEvent keyDown(xcb_keycode_t keycode, uint16_t state) const;
    // The keysym a press of `keycode` in `state` produces; NoSymbol when none or several.
    xkb_keysym_t keysym(xcb_keycode_t keycode, uint16_t state) const;
    // The server's modifiers and group right now, in the form core events carry them.
    uint16_t currentState() const;

    // A key to press for a keysym in the active layout, with Shift or without.
    struct KeyStroke {
        xcb_keycode_t keycode;
        bool shift;
    };
    // The key that types `keysym` in the active layout; with `baseLevelOnly`, only a key that
    // types it without Shift.
    std::optional<KeyStroke> strokeFor(xkb_keysym_t keysym, bool baseLevelOnly) const;
    // Keys without any keysym that are no modifier keys: free for a keysym of our own.
    std::vector<xcb_keycode_t> unmappedKeycodes() const;

    std::vector<xcb_keycode_t> keycodesFor(quint16 virtualKey) const;
    std::optional<xcb_keycode_t> keycodeFor(xkb_keysym_t keysym) const;
    // Every key that is a press of its own: every key code of the keyboard's range but the
    // modifier keys, with a keysym now or not, since any client may give it one at any moment.
    std::vector<xcb_keycode_t> pressableKeycodes() const;
    bool isModifierKey(xcb_keycode_t keycode) const;
    const X11ModifierMap& modifiers() const { return modifierMap; }

    // Called after the keymap or the modifier roles changed.
    CallbackList<>& changes() { return changeHandlers; }

private:
    struct XkbDeleter {
        void operator()(xkb_context* context) const { xkb_context_unref(context); }
        void operator()(xkb_keymap* map) const { xkb_keymap_unref(map); }
        void operator()(xkb_state* state) const { xkb_state_unref(state); }
    };

    void setLookupState(uint16_t state) const;
    bool setUpExtension();
    void selectNotifications();
    void load();
    void handleEvent(const xcb_generic_event_t& event);
    std::vector<xkb_keysym_t> baseKeysyms(xcb_keycode_t keycode, xkb_layout_index_t layout) const;
    quint16 virtualKey(xcb_keycode_t keycode, xkb_layout_index_t layout) const;
    std::vector<xcb_keycode_t> allKeycodes() const;
    bool typesAtLevel(xcb_keycode_t keycode, xkb_layout_index_t layout, xkb_level_index_t level,
                      xkb_keysym_t keysym) const;
    std::optional<bool> shiftFor(xcb_keycode_t keycode, xkb_layout_index_t layout,
                                 xkb_level_index_t level) const;

    std::shared_ptr<X11Connection> connection;
    std::unique_ptr<xkb_context, XkbDeleter> context;
    std::unique_ptr<xkb_keymap, XkbDeleter> keymap;
    // For reading what a press with a given state produces.
    std::unique_ptr<xkb_state, XkbDeleter> lookupState;
    // Follows the server's state.
    std::unique_ptr<xkb_state, XkbDeleter> serverState;
    X11ModifierMap modifierMap;
    int32_t deviceId = -1;
    uint8_t xkbEventBase = 0;
    X11Connection::EventHandlers::Token subscription = 0;
    CallbackList<> changeHandlers;
};
