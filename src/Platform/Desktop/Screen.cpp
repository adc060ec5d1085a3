#include "Screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {

Screen fromQt(const QScreen& screen) {
    return Screen(screen.geometry(), screen.availableGeometry());
}

} // namespace

Screen::Screen(const QRect& frame, const QRect& visibleFrame)
    : screenFrame(frame)
    , screenVisibleFrame(visibleFrame) {}

std::vector<Screen> Screen::screens() {
    std::vector<Screen> result;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return result;
    // Qt lists the primary screen first.
    for (const QScreen* screen : QGuiApplication::screens())
        result.push_back(fromQt(*screen));
    return result;
}

QPoint Screen::mouseLocation() {
    return QCursor::pos();
}
