#include "QtKeyTranslation.h"

#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"

#include <QKeyEvent>

#include <unordered_map>

namespace {

const std::unordered_map<int, quint16>& keyTable() {
    static const std::unordered_map<int, quint16> table = {
        {Qt::Key_A, VirtualKey::A},
        {Qt::Key_B, VirtualKey::B},
        {Qt::Key_C, VirtualKey::C},
        {Qt::Key_D, VirtualKey::D},
        {Qt::Key_E, VirtualKey::E},
        {Qt::Key_F, VirtualKey::F},
        {Qt::Key_G, VirtualKey::G},
        {Qt::Key_H, VirtualKey::H},
        {Qt::Key_I, VirtualKey::I},
        {Qt::Key_J, VirtualKey::J},
        {Qt::Key_K, VirtualKey::K},
        {Qt::Key_L, VirtualKey::L},
        {Qt::Key_M, VirtualKey::M},
        {Qt::Key_N, VirtualKey::N},
        {Qt::Key_O, VirtualKey::O},
        {Qt::Key_P, VirtualKey::P},
        {Qt::Key_Q, VirtualKey::Q},
        {Qt::Key_R, VirtualKey::R},
        {Qt::Key_S, VirtualKey::S},
        {Qt::Key_T, VirtualKey::T},
        {Qt::Key_U, VirtualKey::U},
        {Qt::Key_V, VirtualKey::V},
        {Qt::Key_W, VirtualKey::W},
        {Qt::Key_X, VirtualKey::X},
        {Qt::Key_Y, VirtualKey::Y},
        {Qt::Key_Z, VirtualKey::Z},
        {Qt::Key_0, VirtualKey::Digit0},
        {Qt::Key_1, VirtualKey::Digit1},
        {Qt::Key_2, VirtualKey::Digit2},
        {Qt::Key_3, VirtualKey::Digit3},
        {Qt::Key_4, VirtualKey::Digit4},
        {Qt::Key_5, VirtualKey::Digit5},
        {Qt::Key_6, VirtualKey::Digit6},
        {Qt::Key_7, VirtualKey::Digit7},
        {Qt::Key_8, VirtualKey::Digit8},
        {Qt::Key_9, VirtualKey::Digit9},
        {Qt::Key_Minus, VirtualKey::Minus},
        {Qt::Key_Equal, VirtualKey::Equal},
        {Qt::Key_BracketLeft, VirtualKey::LeftBracket},
        {Qt::Key_BracketRight, VirtualKey::RightBracket},
        {Qt::Key_Backslash, VirtualKey::Backslash},
        {Qt::Key_Semicolon, VirtualKey::Semicolon},
        {Qt::Key_Apostrophe, VirtualKey::Quote},
        {Qt::Key_QuoteLeft, VirtualKey::Grave},
        {Qt::Key_Comma, VirtualKey::Comma},
        {Qt::Key_Period, VirtualKey::Period},
        {Qt::Key_Slash, VirtualKey::Slash},
        {Qt::Key_Return, VirtualKey::Return},
        {Qt::Key_Enter, VirtualKey::KeypadEnter},
        {Qt::Key_Tab, VirtualKey::Tab},
        {Qt::Key_Backtab, VirtualKey::Tab},
        {Qt::Key_Space, VirtualKey::Space},
        {Qt::Key_Backspace, VirtualKey::Delete},
        {Qt::Key_Escape, VirtualKey::Escape},
        {Qt::Key_Delete, VirtualKey::ForwardDelete},
        {Qt::Key_Insert, VirtualKey::Help},
        {Qt::Key_Home, VirtualKey::Home},
        {Qt::Key_End, VirtualKey::End},
        {Qt::Key_PageUp, VirtualKey::PageUp},
        {Qt::Key_PageDown, VirtualKey::PageDown},
        {Qt::Key_Left, VirtualKey::LeftArrow},
        {Qt::Key_Right, VirtualKey::RightArrow},
        {Qt::Key_Down, VirtualKey::DownArrow},
        {Qt::Key_Up, VirtualKey::UpArrow},
        {Qt::Key_F1, VirtualKey::F1},
        {Qt::Key_F2, VirtualKey::F2},
        {Qt::Key_F3, VirtualKey::F3},
        {Qt::Key_F4, VirtualKey::F4},
        {Qt::Key_F5, VirtualKey::F5},
        {Qt::Key_F6, VirtualKey::F6},
        {Qt::Key_F7, VirtualKey::F7},
        {Qt::Key_F8, VirtualKey::F8},
        {Qt::Key_F9, VirtualKey::F9},
        {Qt::Key_F10, VirtualKey::F10},
        {Qt::Key_F11, VirtualKey::F11},
        {Qt::Key_F12, VirtualKey::F12},
        {Qt::Key_F13, VirtualKey::F13},
        {Qt::Key_F14, VirtualKey::F14},
        {Qt::Key_F15, VirtualKey::F15},
        {Qt::Key_F16, VirtualKey::F16},
        {Qt::Key_F17, VirtualKey::F17},
        {Qt::Key_F18, VirtualKey::F18},
        {Qt::Key_F19, VirtualKey::F19},
        {Qt::Key_F20, VirtualKey::F20},
    };
    return table;
}

} // namespace

InputEvent QtKeyTranslation::keyDown(const QKeyEvent& event) {
    quint64 flags = modifierFlags(event.modifiers());
    // Qt reports Shift-Tab as a key of its own; it is the Tab key with Shift held.
    if (event.key() == Qt::Key_Backtab)
        flags |= ModifierFlag::Shift;
    const QString text = event.text();
    return InputEvent{InputEventType::keyDown, virtualKey(event.key()), flags,
                      text.isEmpty() ? std::nullopt : std::optional<QString>(text)};
}

quint16 QtKeyTranslation::virtualKey(int qtKey) {
    const auto found = keyTable().find(qtKey);
    return found == keyTable().end() ? quint16(VirtualKey::Unknown) : found->second;
}

quint64 QtKeyTranslation::modifierFlags(Qt::KeyboardModifiers modifiers) {
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= ModifierFlag::Shift;
    if (modifiers & Qt::ControlModifier)
        flags |= ModifierFlag::Command;
    if (modifiers & Qt::MetaModifier)
        flags |= ModifierFlag::Control;
    if (modifiers & Qt::AltModifier)
        flags |= ModifierFlag::Option;
    return flags;
}

bool QtKeyTranslation::isModifierKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}
