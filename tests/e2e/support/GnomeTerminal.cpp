#include "GnomeTerminal.h"

#include "x11/support/ExternalCommand.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString kServer = QStringLiteral("/usr/libexec/gnome-terminal-server");
const QString kBusName = QStringLiteral("org.gnome.Terminal");
constexpr int kStartTimeoutMs = 10000;

QProcessEnvironment serverEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No accessibility bus, no dconf service and no portals on a test display.
    environment.insert("NO_AT_BRIDGE", "1");
    environment.insert("GSETTINGS_BACKEND", "memory");
    environment.insert("GTK_USE_PORTAL", "0");
    environment.insert("GDK_BACKEND", "x11");
    return environment;
}

bool nameHasOwner(const QString& name) {
    const ExternalCommand::Result reply = ExternalCommand::run(
        QStringLiteral("dbus-send"),
        {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
         "org.freedesktop.DBus.NameHasOwner", "string:" + name});
    return reply.succeeded && reply.output.contains("boolean true");
}

} // namespace

bool GnomeTerminal::isInstalled() {
    return QFileInfo(kServer).isExecutable() &&
           !QStandardPaths::findExecutable(QStringLiteral("gnome-terminal")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty();
}

GnomeTerminal::GnomeTerminal() {
    if (!bus.start())
        return;
    server.setProcessEnvironment(serverEnvironment());
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(kServer, {});
    running = server.waitForStarted(kStartTimeoutMs) && waitForName();
}

GnomeTerminal::~GnomeTerminal() {
    window.reset();
    if (server.state() == QProcess::NotRunning)
        return;
    server.kill();
    ExternalCommand::waitForFinished(server, 3000);
}

bool GnomeTerminal::waitForName() {
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!nameHasOwner(kBusName)) {
        if (deadline.hasExpired() || server.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(50);
    }
    return true;
}

QString GnomeTerminal::outputFile() const {
    return folder.filePath(QStringLiteral("typed-%1").arg(windows));
}

bool GnomeTerminal::openWindow() {
    ++windows;
    // The client hands the command to the server and ends.
    window = std::make_unique<ExternalWindow>(
        "gnome-terminal", "gnome-terminal",
        QStringList{"--title=%name", "--", "sh", "-c",
                    QStringLiteral("stty raw -echo; exec cat > '%1'").arg(outputFile())});
    return window->isReady();
}

QByteArray GnomeTerminal::received(const QByteArray& expected) const {
    const auto contents = [this] {
        QFile file(outputFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Anything more than expected would come right behind.
    if (QTest::qWaitFor([&] { return contents().size() >= expected.size(); }, 5000))
        QTest::qWait(100);
    return contents();
}
