#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// Where the desktop's portals (xdg-desktop-portal) answer on the session bus.
class DesktopPortal {
public:
    static const QString service;
    static const QString path;
    static const QString globalShortcutsInterface;
    static const QString remoteDesktopInterface;
    // The RemoteDesktop portal's device type bit for a keyboard.
    static constexpr uint keyboardDevice = 1;

    // Runs `then` on the main thread once the portal knows this connection as the application
    // of our .desktop file (org.freedesktop.host.portal.Registry): GNOME 48 refuses the sessions
    // of an application it cannot name, and a connection is named once, before its first
    // request. Portals without the registry (before 1.19) go on without it.
    static void whenRegistered(const QDBusConnection& bus, std::function<void()> then);

    // Ends a session the portal handed out; waits for the answer (for checks).
    static void closeSession(const QDBusConnection& bus, const QString& session);

    // A call of `method` on the portal object's `interface`, to be given its arguments.
    static QDBusMessage methodCall(const QString& interface, const QString& method);
    // The call that reads the property `name` of the portal's `interface`; its reply holds the
    // value as a variant.
    static QDBusMessage propertyCall(const QString& interface, const QString& name);
    // A property of one of the portal's interfaces; absent when no portal offers the interface.
    // Blocks up to `timeoutMs`: for checks, not for the running picker.
    static std::optional<QVariant> property(const QDBusConnection& bus, const QString& interface,
                                            const QString& name, int timeoutMs = 2000);
};
