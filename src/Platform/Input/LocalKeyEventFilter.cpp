#include "LocalKeyEventFilter.h"

#include <QKeyEvent>
#include <QWindow>

LocalKeyEventFilter::LocalKeyEventFilter(Handler handler, QObject* parent)
    : QObject(parent)
    , handler(std::move(handler)) {}

bool LocalKeyEventFilter::eventFilter(QObject* watched, QEvent* event) {
    // A key press enters the application through its focus window and is then passed on to
    // widgets and their parents; take it at the window so each press is seen once.
    if (event->type() != QEvent::KeyPress || !qobject_cast<QWindow*>(watched))
        return false;
    return handler(static_cast<const QKeyEvent&>(*event));
}
