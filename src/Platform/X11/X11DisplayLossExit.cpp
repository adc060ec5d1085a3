#include "X11DisplayLossExit.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler previousHandler = nullptr;

// Qt's own texts: "The X11 connection broke (error <n>). Did the X11 server die?" and "The X11
// connection broke: <reason> (code <n>)" when the connection breaks, and the fatal
// "This application failed to start because no Qt platform plugin could be initialized. ..."
// when the platform (the X server, for xcb) cannot be reached at start-up.
bool announcesLostDisplay(QtMsgType type, const QString& message) {
    if (type == QtWarningMsg || type == QtCriticalMsg)
        return message.startsWith(QLatin1String("The X11 connection broke"));
    if (type == QtFatalMsg)
        return message.contains(QLatin1String("no Qt platform plugin could be initialized"));
    return false;
}

void endOnLostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (previousHandler)
        previousHandler(type, context, message);
    if (!announcesLostDisplay(type, message))
        return;
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace

void X11DisplayLossExit::install() {
    previousHandler = qInstallMessageHandler(endOnLostDisplay);
}
