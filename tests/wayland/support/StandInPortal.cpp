#include "StandInPortal.h"

#include "Platform/Wayland/PortalShortcut.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QTimer>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString remoteDesktopInterface = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString registryInterface = QStringLiteral("org.freedesktop.host.portal.Registry");

QString callerPart(const QDBusMessage& message) {
    QString sender = message.service().mid(1);
    return sender.replace(u'.', u'_');
}

QStringList shortcutIds(const QVariant& shortcuts) {
    QStringList ids;
    for (const PortalShortcut& shortcut : PortalShortcut::listIn(shortcuts))
        ids.append(shortcut.id);
    return ids;
}

// As a desktop lists its bound shortcuts: each with the keys it gave it.
QVariant listed(const QStringList& ids) {
    QList<PortalShortcut> shortcuts;
    for (const QString& id : ids)
        shortcuts.append(
            {id, {{QStringLiteral("trigger_description"), QStringLiteral("Ctrl+Super+Space")}}});
    return QVariant::fromValue(shortcuts);
}

} // namespace

StandInPortal::StandInPortal(const QString& address)
    : bus(QDBusConnection::connectToBus(address, QStringLiteral("stand-in-portal"))) {
    PortalShortcut::registerType();
    ready = bus.isConnected() &&
            bus.registerVirtualObject(portalPath, this, QDBusConnection::SingleNode) &&
            bus.registerService(portalService);
}

StandInPortal::~StandInPortal() {
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-in-portal"));
}

QString StandInPortal::introspect(const QString&) const {
    return {};
}

// A request's handle comes back at once; its Response follows, as a real portal's does.
bool StandInPortal::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
    if (message.interface() == propertiesInterface)
        return answerProperty(message);
    if (message.interface() == registryInterface)
        return answerRegistration(message);
    if (message.interface() != shortcutsInterface && message.interface() != remoteDesktopInterface)
        return false;
    received.append(message);
    if (message.member().startsWith(QLatin1String("NotifyKeyboard"))) {
        bus.send(refusesKeys ? message.createErrorReply(
                                   QStringLiteral("org.freedesktop.portal.Error.Failed"),
                                   QStringLiteral("Invalid session"))
                             : message.createReply());
        return true;
    }
    const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().last());
    const QString requestPath =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
            .arg(callerPart(message), options.value(QStringLiteral("handle_token")).toString());
    QVariantMap results;
    uint response = 0;
    if (message.member() == QLatin1String("SelectDevices"))
        persistRequested = options.value(QStringLiteral("persist_mode")).toUInt() != 0;
    if (message.member() == QLatin1String("Start")) {
        response = grantsRemoteDesktop ? 0 : 1;
        if (grantsRemoteDesktop)
            results = startResults();
    }
    if (message.member() == QLatin1String("CreateSession")) {
        const QString session =
            QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                .arg(callerPart(message),
                     options.value(QStringLiteral("session_handle_token")).toString());
        (message.interface() == shortcutsInterface ? shortcutsSession : remoteDesktopSession) =
            session;
        results.insert(QStringLiteral("session_handle"), session);
    }
    if (message.interface() == shortcutsInterface) {
        const auto [shortcuts, answered] = shortcutResults(message, options);
        results.insert(shortcuts);
        response = answered;
    }
    bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(requestPath))));
    QTimer::singleShot(20, this, [this, requestPath, results, response] {
        QDBusMessage answer = QDBusMessage::createSignal(
            requestPath, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Response"));
        answer << response << results;
        bus.send(answer);
    });
    return true;
}

bool StandInPortal::answerRegistration(const QDBusMessage& message) {
    received.append(message);
    registered.insert(message.service(), message.arguments().value(0).toString());
    bus.send(message.createReply());
    return true;
}

// What the desktop binds, it lists from then on, with a session of any later start too.
std::pair<QVariantMap, uint> StandInPortal::shortcutResults(const QDBusMessage& message,
                                                            const QVariantMap& options) {
    const QString member = message.member();
    if (member == QLatin1String("CreateSession") && shortcutBinding == Binding::atCreateSession)
        boundShortcuts += shortcutIds(options.value(QStringLiteral("shortcuts")));
    if (member == QLatin1String("BindShortcuts")) {
        if (shortcutBinding != Binding::onBind)
            return {{}, shortcutBinding == Binding::refused ? 1u : 0u};
        boundShortcuts += shortcutIds(message.arguments().at(1));
    }
    if (member == QLatin1String("CreateSession") && shortcutBinding != Binding::atCreateSession)
        return {{}, 0};
    boundShortcuts.removeDuplicates();
    return {{{QStringLiteral("shortcuts"), listed(boundShortcuts)}}, 0};
}

void StandInPortal::keepShortcutFromEarlierStart(const QString& shortcutId) {
    boundShortcuts.append(shortcutId);
}

bool StandInPortal::closeRemoteDesktopSession() {
    if (remoteDesktopSession.isEmpty())
        return false;
    QDBusMessage closed = QDBusMessage::createSignal(
        remoteDesktopSession, QStringLiteral("org.freedesktop.portal.Session"),
        QStringLiteral("Closed"));
    closed << QVariantMap();
    return bus.send(closed);
}

// Only RemoteDesktop's version is asked for.
bool StandInPortal::answerProperty(const QDBusMessage& message) {
    if (message.member() != QLatin1String("Get") ||
        message.arguments().value(0).toString() != remoteDesktopInterface ||
        message.arguments().value(1).toString() != QLatin1String("version"))
        return false;
    bus.send(message.createReply(QVariant::fromValue(QDBusVariant(remoteDesktopVersion))));
    return true;
}

// Each token is new: a real portal's are single-use.
QVariantMap StandInPortal::startResults() {
    QVariantMap results{{QStringLiteral("devices"), uint(1)}};
    restoreToken.clear();
    if (remoteDesktopVersion >= 2 && persistRequested) {
        restoreToken = QStringLiteral("stand-in-restore-token-%1").arg(++restoreTokensHandedOut);
        results.insert(QStringLiteral("restore_token"), restoreToken);
    }
    return results;
}

bool StandInPortal::activate(const QString& shortcutId) {
    if (shortcutsSession.isEmpty())
        return false;
    QDBusMessage activated =
        QDBusMessage::createSignal(portalPath, shortcutsInterface, QStringLiteral("Activated"));
    activated << QVariant::fromValue(QDBusObjectPath(shortcutsSession)) << shortcutId
              << qulonglong(0) << QVariantMap();
    return bus.send(activated);
}
