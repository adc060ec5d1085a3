#pragma once

#include <QColor>
#include <QtGlobal>

#include <optional>

// What the windowing system shows in a window before the application's first paint reaches it.
class WindowBackground {
public:
    virtual ~WindowBackground() = default;

    // An opaque colour, or nothing: the window's pixels stay as the system leaves them, which is
    // what a compositor needs to keep unpainted corners see-through.
    virtual void set(quint64 nativeWindow, std::optional<QColor> color) = 0;
};
