#pragma once

#include <QPoint>
#include <QString>

// A toast on a small window of its own, for when the panel it would sit on has gone: above
// every window, never taking the keyboard or the mouse, gone with the toast.
class FloatingToast {
public:
    // Shows `message` centred on `centre` (global coordinates) for `displayMs`.
    static void show(const QString& message, int displayMs, const QPoint& centre);
};
