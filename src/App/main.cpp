#include "App/AppDelegate.h"
#include "Platform/Foundation/ProcessMemory.h"
#include "Platform/UI/IconTheme.h"
#include "Platform/X11/X11DesktopPlatform.h"
#include "Platform/X11/X11DisplayLossExit.h"
#include "Platform/X11/X11InputPlatform.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    ProcessMemory::limitArenas();
    X11DisplayLossExit::install();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marblequill"));
    QApplication::setOrganizationName(QStringLiteral("Marblequill"));
    QApplication::setApplicationVersion(QStringLiteral(MQ_VERSION));
    // The picker lives in the background: closing a window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    IconTheme::installFallback();
    InputPlatform::install(X11InputPlatform::create());
    DesktopPlatform::install(X11DesktopPlatform::create());

    AppDelegate delegate(CommandLineOptions(QApplication::arguments()));
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QApplication::exec();
}
