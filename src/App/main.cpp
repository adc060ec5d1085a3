#include "App/AppDelegate.h"
#include "Platform/Foundation/ProcessMemory.h"
#include "Platform/Session/PlatformSession.h"
#include "Platform/UI/IconTheme.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    ProcessMemory::limitArenas();
    PlatformSession::prepare();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marblequill"));
    QApplication::setOrganizationName(QStringLiteral("Marblequill"));
    QApplication::setApplicationVersion(QStringLiteral(MQ_VERSION));
    // The picker lives in the background: closing a window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    IconTheme::installFallback();
    PlatformSession::install();

    AppDelegate delegate(CommandLineOptions(QApplication::arguments()));
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QApplication::exec();
}
