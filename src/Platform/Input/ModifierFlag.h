#pragma once

#include <QtGlobal>

// Modifier masks of a key or mouse event. Linux keys map onto them as Qt does on macOS:
// Command is the Ctrl key (the shortcut modifier of Linux applications), Control is the Super
// key, Option is Alt.
namespace ModifierFlag {
inline constexpr quint64 CapsLock = 0x10000;
inline constexpr quint64 Shift = 0x20000;
inline constexpr quint64 Control = 0x40000;
inline constexpr quint64 Option = 0x80000;
inline constexpr quint64 Command = 0x100000;
// Num Lock is on (the numeric-pad bit of the Apple masks).
inline constexpr quint64 NumLock = 0x200000;
// The part of the flags that does not depend on the device.
inline constexpr quint64 DeviceIndependentMask = 0xFFFF0000;
// Lock states are reported, but never decide whether a shortcut matches.
inline constexpr quint64 Locks = CapsLock | NumLock;
} // namespace ModifierFlag
