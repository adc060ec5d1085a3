#include "DesktopPortal.h"

#include <QDBusVariant>

const QString DesktopPortal::service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString DesktopPortal::path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString DesktopPortal::globalShortcutsInterface =
    QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString DesktopPortal::remoteDesktopInterface =
    QStringLiteral("org.freedesktop.portal.RemoteDesktop");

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
