#include "DesktopPortal.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Wayland/WaylandDesktopPlatform.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <map>
#include <vector>

namespace {

const QString registryInterface = QStringLiteral("org.freedesktop.host.portal.Registry");

// Per bus connection: what waits for the registration's answer; the connection's entry stays
// once answered, so that it is asked only once.
struct Registration {
    bool answered = false;
    std::vector<std::function<void()>> waiting;
};

std::map<QString, Registration>& registrations() {
    static std::map<QString, Registration> byConnection;
    return byConnection;
}

// A portal older than the registry does not know the call; any other error is worth a line, as
// the portal then picks a name of its own or none.
void logRefusal(const QDBusError& error) {
    if (error.type() == QDBusError::UnknownMethod || error.type() == QDBusError::UnknownInterface ||
        error.type() == QDBusError::ServiceUnknown)
        return;
    Log::line(QStringLiteral("[Marblequill] The desktop portal did not take the application id "
                             "\"%1\": %2")
                  .arg(QString::fromLatin1(WaylandDesktopPlatform::appId), error.message()));
}

} // namespace

const QString DesktopPortal::service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString DesktopPortal::path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString DesktopPortal::globalShortcutsInterface =
    QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString DesktopPortal::remoteDesktopInterface =
    QStringLiteral("org.freedesktop.portal.RemoteDesktop");

void DesktopPortal::whenRegistered(const QDBusConnection& bus, std::function<void()> then) {
    Registration& registration = registrations()[bus.name()];
    if (registration.answered) {
        then();
        return;
    }
    registration.waiting.push_back(std::move(then));
    if (registration.waiting.size() > 1)
        return;
    QDBusMessage call = methodCall(registryInterface, QStringLiteral("Register"));
    call << QString::fromLatin1(WaylandDesktopPlatform::appId) << QVariantMap();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [name = bus.name()](QDBusPendingCallWatcher* done) {
                         done->deleteLater();
                         if (done->isError())
                             logRefusal(done->error());
                         Registration& answered = registrations()[name];
                         answered.answered = true;
                         for (const std::function<void()>& waiting :
                              std::exchange(answered.waiting, {}))
                             waiting();
                     });
}

void DesktopPortal::closeSession(const QDBusConnection& bus, const QString& session) {
    const QDBusMessage close = QDBusMessage::createMethodCall(
        service, session, QStringLiteral("org.freedesktop.portal.Session"),
        QStringLiteral("Close"));
    bus.call(close, QDBus::Block, 2000);
}

QDBusMessage DesktopPortal::methodCall(const QString& interface, const QString& method) {
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

QDBusMessage DesktopPortal::propertyCall(const QString& interface, const QString& name) {
    QDBusMessage call =
        methodCall(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << interface << name;
    return call;
}

std::optional<QVariant> DesktopPortal::property(const QDBusConnection& bus,
                                                const QString& interface, const QString& name,
                                                int timeoutMs) {
    const QDBusMessage reply = bus.call(propertyCall(interface, name), QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().first().value<QDBusVariant>().variant();
}
