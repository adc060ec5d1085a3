#include "App/AppDelegate.h"
#include "App/PickerStatus.h"
#include "App/SelfCheck.h"
#include "Platform/Foundation/InstanceChannel.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ProcessMemory.h"
#include "Platform/Session/PlatformSession.h"
#include "Platform/UI/IconTheme.h"

#include <QApplication>
#include <QTimer>

#include <optional>

namespace {

QString described(const QStringList& arguments) {
    return arguments.isEmpty() ? QStringLiteral("(no arguments)")
                               : arguments.join(QLatin1Char(' '));
}

// One picker per display: a second one would hold no hot key. A later start gives its arguments
// to the running picker and ends; the exit code when this process should end, else none.
std::optional<int> handOverToRunningInstance(InstanceChannel& channel,
                                             const QStringList& arguments) {
    switch (channel.claim()) {
    case InstanceChannel::Claim::claimed:
        return std::nullopt;
    case InstanceChannel::Claim::unavailable:
        Log::line(QStringLiteral("[Marblequill] Starting without the single-instance channel: %1")
                      .arg(channel.errorString()));
        return std::nullopt;
    case InstanceChannel::Claim::heldElsewhere:
        break;
    }
    if (!channel.send(arguments)) {
        Log::line(QStringLiteral("[Marblequill] Marblequill is already running but did not take "
                                 "the arguments over the %1: %2")
                      .arg(channel.routeName(), channel.errorString()));
        return 1;
    }
    Log::line(
        QStringLiteral("[Marblequill] Marblequill is already running: handed it %1 over the %2")
            .arg(described(arguments), channel.routeName()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    ProcessMemory::limitArenas();
    PlatformSession::prepare(argc, argv);
    const bool selfCheck = SelfCheck::isAskedFor(argc, argv);
    if (selfCheck)
        SelfCheck::prepare();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marblequill"));
    QApplication::setOrganizationName(QStringLiteral("Marblequill"));
    QApplication::setApplicationVersion(QStringLiteral(MQ_VERSION));
    // The picker lives in the background: closing a window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Answered by this process alone, never handed to a picker already running.
    if (selfCheck)
        return SelfCheck::run();

    const QStringList arguments = QApplication::arguments().mid(1);
    InstanceChannel channel(InstanceChannel::Address::forSession());
    if (const std::optional<int> exitCode = handOverToRunningInstance(channel, arguments))
        return *exitCode;

    channel.setStatusProvider([] { return PickerStatus::current().toJson(); });
    IconTheme::installFallback();
    PlatformSession::install();

    AppDelegate delegate(CommandLineOptions(QApplication::arguments()));
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);
    QObject::connect(&channel, &InstanceChannel::argumentsReceived, &delegate,
                     [&delegate](const QStringList& received) {
                         Log::line(QStringLiteral("[Marblequill] Another start handed over %1")
                                       .arg(described(received)));
                         delegate.applicationDidReceiveArguments(CommandLineOptions(received));
                     });
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QApplication::exec();
}
