#pragma once

#include <QString>

#include <optional>

enum class InputEventType : quint32 {
    leftMouseDown = 1,
    rightMouseDown = 3,
    keyDown = 10,
    // The keyboard focus has left this application for another one's window. Only systems that
    // show no presses sent to other applications report it, as their sign of a click elsewhere.
    applicationDeactivated = 13,
    // Sent to a tap's callback when the system has stopped delivering presses to it.
    tapDisabled = 0xFFFFFFFE,
};

// Masks for choosing event types in monitors: one bit per type value.
namespace InputEventMask {
inline constexpr quint64 leftMouseDown = quint64(1) << 1;
inline constexpr quint64 rightMouseDown = quint64(1) << 3;
inline constexpr quint64 keyDown = quint64(1) << 10;
inline constexpr quint64 applicationDeactivated = quint64(1) << 13;

inline constexpr quint64 of(InputEventType type) {
    return type == InputEventType::tapDisabled ? 0 : quint64(1) << quint32(type);
}
} // namespace InputEventMask

// A key press, mouse press or focus change as every layer above the windowing system sees it.
struct InputEvent {
    InputEventType type = InputEventType::keyDown;
    quint16 keyCode = 0;
    quint64 modifierFlags = 0;
    // The text the key produces with the active layout and modifiers; absent when none.
    std::optional<QString> characters;
};
