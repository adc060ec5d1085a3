#include "SessionBus.h"

#include <QFileInfo>
#include <QTest>

SessionBus::~SessionBus() {
    daemon.kill();
    daemon.waitForFinished(3000);
}

bool SessionBus::start() {
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    const QString socket = address.section(QStringLiteral("unix:path="), 1);
    if (socket.isEmpty())
        return false;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--nopidfile"), QStringLiteral("--address=") + address});
    return daemon.waitForStarted(5000) &&
           QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 5000);
}
