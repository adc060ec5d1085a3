#include "PrivateSessionBus.h"

#include "ChildProcess.h"

#include <QFile>

namespace {

// A session bus that lets in any user: the picker's and this process's.
const char* const kConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

PrivateSessionBus::PrivateSessionBus(const QString& folder) {
    QFile config(folder + QStringLiteral("/bus.conf"));
    config.open(QIODevice::WriteOnly);
    config.write(QString::fromLatin1(kConfig).arg(folder).toUtf8());
    config.close();
    daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address")});
    if (!daemon.waitForReadyRead(5000))
        return;
    busAddress = QString::fromUtf8(daemon.readLine()).trimmed();
    // The session's user connects too.
    QFile::setPermissions(folder + QStringLiteral("/bus"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ReadOther | QFileDevice::WriteOther);
}

PrivateSessionBus::~PrivateSessionBus() {
    ChildProcess::stop(daemon);
}
