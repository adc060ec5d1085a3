#include "X11KeysymTable.h"

#include "Platform/Input/VirtualKey.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <unordered_map>
#include <utility>

namespace {

// Where several keysyms stand for one key, the first is the one the key types.
constexpr std::pair<xkb_keysym_t, quint16> entries[] = {
    {XKB_KEY_a, VirtualKey::A},
    {XKB_KEY_b, VirtualKey::B},
    {XKB_KEY_c, VirtualKey::C},
    {XKB_KEY_d, VirtualKey::D},
    {XKB_KEY_e, VirtualKey::E},
    {XKB_KEY_f, VirtualKey::F},
    {XKB_KEY_g, VirtualKey::G},
    {XKB_KEY_h, VirtualKey::H},
    {XKB_KEY_i, VirtualKey::I},
    {XKB_KEY_j, VirtualKey::J},
    {XKB_KEY_k, VirtualKey::K},
    {XKB_KEY_l, VirtualKey::L},
    {XKB_KEY_m, VirtualKey::M},
    {XKB_KEY_n, VirtualKey::N},
    {XKB_KEY_o, VirtualKey::O},
    {XKB_KEY_p, VirtualKey::P},
    {XKB_KEY_q, VirtualKey::Q},
    {XKB_KEY_r, VirtualKey::R},
    {XKB_KEY_s, VirtualKey::S},
    {XKB_KEY_t, VirtualKey::T},
    {XKB_KEY_u, VirtualKey::U},
    {XKB_KEY_v, VirtualKey::V},
    {XKB_KEY_w, VirtualKey::W},
    {XKB_KEY_x, VirtualKey::X},
    {XKB_KEY_y, VirtualKey::Y},
    {XKB_KEY_z, VirtualKey::Z},
    {XKB_KEY_0, VirtualKey::Digit0},
    {XKB_KEY_1, VirtualKey::Digit1},
    {XKB_KEY_2, VirtualKey::Digit2},
    {XKB_KEY_3, VirtualKey::Digit3},
    {XKB_KEY_4, VirtualKey::Digit4},
    {XKB_KEY_5, VirtualKey::Digit5},
    {XKB_KEY_6, VirtualKey::Digit6},
    {XKB_KEY_7, VirtualKey::Digit7},
    {XKB_KEY_8, VirtualKey::Digit8},
    {XKB_KEY_9, VirtualKey::Digit9},
    {XKB_KEY_minus, VirtualKey::Minus},
    {XKB_KEY_equal, VirtualKey::Equal},
    {XKB_KEY_bracketleft, VirtualKey::LeftBracket},
    {XKB_KEY_bracketright, VirtualKey::RightBracket},
    {XKB_KEY_backslash, VirtualKey::Backslash},
    {XKB_KEY_semicolon, VirtualKey::Semicolon},
    {XKB_KEY_apostrophe, VirtualKey::Quote},
    {XKB_KEY_grave, VirtualKey::Grave},
    {XKB_KEY_comma, VirtualKey::Comma},
    {XKB_KEY_period, VirtualKey::Period},
    {XKB_KEY_slash, VirtualKey::Slash},
    {XKB_KEY_Return, VirtualKey::Return},
    {XKB_KEY_Tab, VirtualKey::Tab},
    {XKB_KEY_ISO_Left_Tab, VirtualKey::Tab},
    {XKB_KEY_space, VirtualKey::Space},
    {XKB_KEY_BackSpace, VirtualKey::Delete},
    {XKB_KEY_Escape, VirtualKey::Escape},
    {XKB_KEY_Delete, VirtualKey::ForwardDelete},
    {XKB_KEY_Insert, VirtualKey::Help},
    {XKB_KEY_Help, VirtualKey::Help},
    {XKB_KEY_Home, VirtualKey::Home},
    {XKB_KEY_End, VirtualKey::End},
    {XKB_KEY_Prior, VirtualKey::PageUp},
    {XKB_KEY_Next, VirtualKey::PageDown},
    {XKB_KEY_Left, VirtualKey::LeftArrow},
    {XKB_KEY_Right, VirtualKey::RightArrow},
    {XKB_KEY_Down, VirtualKey::DownArrow},
    {XKB_KEY_Up, VirtualKey::UpArrow},
    {XKB_KEY_KP_Enter, VirtualKey::KeypadEnter},
    {XKB_KEY_KP_Decimal, VirtualKey::KeypadDecimal},
    {XKB_KEY_KP_Delete, VirtualKey::KeypadDecimal},
    {XKB_KEY_KP_Multiply, VirtualKey::KeypadMultiply},
    {XKB_KEY_KP_Add, VirtualKey::KeypadPlus},
    {XKB_KEY_KP_Divide, VirtualKey::KeypadDivide},
    {XKB_KEY_KP_Subtract, VirtualKey::KeypadMinus},
    {XKB_KEY_KP_Equal, VirtualKey::KeypadEquals},
    // Keypad digits, by their keysym with Num Lock on and off.
    {XKB_KEY_KP_0, VirtualKey::Keypad0},
    {XKB_KEY_KP_Insert, VirtualKey::Keypad0},
    {XKB_KEY_KP_1, VirtualKey::Keypad1},
    {XKB_KEY_KP_End, VirtualKey::Keypad1},
    {XKB_KEY_KP_2, VirtualKey::Keypad2},
    {XKB_KEY_KP_Down, VirtualKey::Keypad2},
    {XKB_KEY_KP_3, VirtualKey::Keypad3},
    {XKB_KEY_KP_Next, VirtualKey::Keypad3},
    {XKB_KEY_KP_4, VirtualKey::Keypad4},
    {XKB_KEY_KP_Left, VirtualKey::Keypad4},
    {XKB_KEY_KP_5, VirtualKey::Keypad5},
    {XKB_KEY_KP_Begin, VirtualKey::Keypad5},
    {XKB_KEY_KP_6, VirtualKey::Keypad6},
    {XKB_KEY_KP_Right, VirtualKey::Keypad6},
    {XKB_KEY_KP_7, VirtualKey::Keypad7},
    {XKB_KEY_KP_Home, VirtualKey::Keypad7},
    {XKB_KEY_KP_8, VirtualKey::Keypad8},
    {XKB_KEY_KP_Up, VirtualKey::Keypad8},
    {XKB_KEY_KP_9, VirtualKey::Keypad9},
    {XKB_KEY_KP_Prior, VirtualKey::Keypad9},
    {XKB_KEY_F1, VirtualKey::F1},
    {XKB_KEY_F2, VirtualKey::F2},
    {XKB_KEY_F3, VirtualKey::F3},
    {XKB_KEY_F4, VirtualKey::F4},
    {XKB_KEY_F5, VirtualKey::F5},
    {XKB_KEY_F6, VirtualKey::F6},
    {XKB_KEY_F7, VirtualKey::F7},
    {XKB_KEY_F8, VirtualKey::F8},
    {XKB_KEY_F9, VirtualKey::F9},
    {XKB_KEY_F10, VirtualKey::F10},
    {XKB_KEY_F11, VirtualKey::F11},
    {XKB_KEY_F12, VirtualKey::F12},
    {XKB_KEY_F13, VirtualKey::F13},
    {XKB_KEY_F14, VirtualKey::F14},
    {XKB_KEY_F15, VirtualKey::F15},
    {XKB_KEY_F16, VirtualKey::F16},
    {XKB_KEY_F17, VirtualKey::F17},
    {XKB_KEY_F18, VirtualKey::F18},
    {XKB_KEY_F19, VirtualKey::F19},
    {XKB_KEY_F20, VirtualKey::F20},
};

const std::unordered_map<xkb_keysym_t, quint16>& table() {
    static const std::unordered_map<xkb_keysym_t, quint16> keys(std::begin(entries),
                                                                std::end(entries));
    return keys;
}

} // namespace

quint16 X11KeysymTable::virtualKey(xkb_keysym_t keysym) {
    const auto found = table().find(xkb_keysym_to_lower(keysym));
    return found == table().end() ? quint16(VirtualKey::Unknown) : found->second;
}

xkb_keysym_t X11KeysymTable::keysym(quint16 virtualKey) {
    for (const auto& [keysym, key] : entries) {
        if (key == virtualKey)
            return keysym;
    }
    return XKB_KEY_NoSymbol;
}

bool X11KeysymTable::isModifier(xkb_keysym_t keysym) {
    return (keysym >= XKB_KEY_Shift_L && keysym <= XKB_KEY_Hyper_R) ||
           (keysym >= XKB_KEY_ISO_Lock && keysym <= XKB_KEY_ISO_Level5_Lock) ||
           keysym == XKB_KEY_Mode_switch || keysym == XKB_KEY_Num_Lock;
}
