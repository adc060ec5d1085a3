#include "RemoteDesktopPortal.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Wayland/DesktopPortal.h"
#include "Platform/Wayland/PortalRequest.h"
#include "Platform/Wayland/RemoteDesktopRestoreToken.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

namespace {

// The interface version that brought persist_mode and restore tokens, and the persist mode that
// keeps a grant until the user revokes it.
constexpr uint kFirstPersistingVersion = 2;
constexpr uint kPersistUntilRevoked = 2;
// Each portal session needs a path of its own: KDE's portal fails a second session on a path
// the GlobalShortcuts session already took.
const QString sessionToken = QStringLiteral("marblequill_typing");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

} // namespace

RemoteDesktopPortal::RemoteDesktopPortal(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , bus(std::move(bus)) {}

void RemoteDesktopPortal::start(std::function<void()> settled) {
    if (current != State::idle)
        return;
    onSettled = std::move(settled);
    if (!bus.isConnected()) {
        settle(State::unavailable, QStringLiteral("there is no session bus to reach it on"));
        return;
    }
    current = State::asking;
    QPointer<RemoteDesktopPortal> self(this);
    DesktopPortal::whenRegistered(bus, [self] {
        if (self)
            self->readVersion();
    });
}

// A portal that does not say is taken for the first version, which knows no restore tokens.
void RemoteDesktopPortal::readVersion() {
    const QDBusMessage call = DesktopPortal::propertyCall(DesktopPortal::remoteDesktopInterface,
                                                          QStringLiteral("version"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *done;
                version = reply.isError() ? 1 : reply.value().variant().toUInt();
                createSession();
            });
}

void RemoteDesktopPortal::createSession() {
    request(QStringLiteral("CreateSession"),
            {QVariantMap{{QStringLiteral("session_handle_token"), sessionToken}}},
            [this](const QVariantMap& results) {
                session = results.value(QStringLiteral("session_handle")).toString();
                selectDevices();
            });
}

void RemoteDesktopPortal::selectDevices() {
    request(QStringLiteral("SelectDevices"), {sessionHandle(), deviceOptions()},
            [this](const QVariantMap&) { startSession(); });
}

// From its second version on, the portal can keep the grant until the user revokes it and
// resume it from the token the last session left.
QVariantMap RemoteDesktopPortal::deviceOptions() {
    QVariantMap options{{QStringLiteral("types"), DesktopPortal::keyboardDevice}};
    if (version < kFirstPersistingVersion)
        return options;
    options.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
    if (const std::optional<QString> token = RemoteDesktopRestoreToken::load()) {
        options.insert(QStringLiteral("restore_token"), *token);
        tokenOffered = true;
    }
    return options;
}

void RemoteDesktopPortal::startSession() {
    request(QStringLiteral("Start"), {sessionHandle(), QString(), QVariantMap{}},
            [this](const QVariantMap& granted) {
                if (!(granted.value(QStringLiteral("devices")).toUInt() &
                      DesktopPortal::keyboardDevice)) {
                    settle(State::refused, QStringLiteral("the desktop granted no keyboard"));
                    return;
                }
                keepRestoreToken(granted.value(QStringLiteral("restore_token")).toString());
                followSession(true);
                settle(State::granted);
            });
}

// The token offered is used up: the new one takes its place, or none does.
void RemoteDesktopPortal::keepRestoreToken(const QString& token) {
    if (token.isEmpty()) {
        if (tokenOffered)
            RemoteDesktopRestoreToken::drop();
        return;
    }
    if (!RemoteDesktopRestoreToken::store(token))
        Log::line(QStringLiteral("[Marblequill] Could not keep the permission to type for the "
                                 "next start in %1")
                      .arg(RemoteDesktopRestoreToken::path()));
}

// The desktop tells of a session it ends (GNOME's top-bar indicator stops it) with the
// session's Closed signal.
void RemoteDesktopPortal::followSession(bool follow) {
    const QString closed = QStringLiteral("Closed");
    if (follow)
        bus.connect(DesktopPortal::service, session, sessionInterface, closed, this,
                    SLOT(handleClosed()));
    else
        bus.disconnect(DesktopPortal::service, session, sessionInterface, closed, this,
                       SLOT(handleClosed()));
}

void RemoteDesktopPortal::handleClosed() {
    lose(QStringLiteral("the desktop ended the permission to type (stopped from its "
                        "indicator)"));
}

// Keys waiting for the lost session go nowhere; the next choice is copied until a new session
// is granted.
void RemoteDesktopPortal::lose(const QString& reason) {
    if (current != State::granted)
        return;
    followSession(false);
    pendingKeys.clear();
    settle(State::closed, reason + QStringLiteral("; the next choice asks for it again"));
}

void RemoteDesktopPortal::askAgainIfClosed() {
    if (current != State::closed)
        return;
    current = State::idle;
    session.clear();
    tokenOffered = false;
    start();
}

QVariant RemoteDesktopPortal::sessionHandle() const {
    return QVariant::fromValue(QDBusObjectPath(session));
}

QString RemoteDesktopPortal::obstacle() const {
    return current == State::granted ? QString() : why;
}

bool RemoteDesktopPortal::sendKeycode(int evdevCode, bool pressed) {
    return queueKey({QStringLiteral("NotifyKeyboardKeycode"), evdevCode, pressed});
}

bool RemoteDesktopPortal::sendKeysym(quint32 keysym, bool pressed) {
    return queueKey({QStringLiteral("NotifyKeyboardKeysym"), int(keysym), pressed});
}

bool RemoteDesktopPortal::queueKey(PendingKey key) {
    if (current != State::granted || !bus.isConnected())
        return false;
    pendingKeys.push_back(std::move(key));
    if (!keyInFlight)
        sendNextKey();
    return true;
}

// The portal serves each call in a thread of its own, so keys sent together may reach the
// desktop out of order (Ctrl released before the V it was held for): each key waits until the
// portal has answered the one before.
void RemoteDesktopPortal::sendNextKey() {
    keyInFlight = !pendingKeys.empty();
    if (!keyInFlight)
        return;
    const PendingKey key = pendingKeys.front();
    pendingKeys.pop_front();
    QDBusMessage call =
        DesktopPortal::methodCall(DesktopPortal::remoteDesktopInterface, key.method);
    call << sessionHandle() << QVariantMap() << key.code << uint(key.pressed ? 1 : 0);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                if (answered->isError())
                    lose(QStringLiteral("the RemoteDesktop portal refused a key (%1)")
                             .arg(answered->error().message()));
                sendNextKey();
            });
}

// A request the user cancels (response 1) is a refusal; the portal missing or failing otherwise
// leaves the route unavailable. `then` runs only while this object lives.
void RemoteDesktopPortal::request(const QString& method, QVariantList arguments,
                                  std::function<void(const QVariantMap&)> then) {
    QPointer<RemoteDesktopPortal> self(this);
    PortalRequest::send(
        bus, DesktopPortal::remoteDesktopInterface, method, std::move(arguments),
        [self, method, then = std::move(then)](const PortalRequest::Answer& answer) {
            if (!self)
                return;
            if (!answer.response)
                self->settle(State::unavailable,
                             QStringLiteral("no RemoteDesktop portal answered %1 (%2)")
                                 .arg(method, answer.error));
            else if (*answer.response == 1)
                self->settle(State::refused, QStringLiteral("the permission to type was refused"));
            else if (*answer.response != 0)
                self->settle(State::unavailable,
                             QStringLiteral("the RemoteDesktop portal ended %1").arg(method));
            else
                then(answer.results);
        },
        this);
}

// A token offered to a session that did not start may be stale: dropped, so that the next start
// asks afresh instead of failing on it again.
void RemoteDesktopPortal::settle(State state, const QString& reason) {
    if (state != State::granted && tokenOffered)
        RemoteDesktopRestoreToken::drop();
    current = state;
    why = reason;
    if (state == State::granted)
        Log::line(QStringLiteral("[Marblequill] Typing through the RemoteDesktop portal"));
    else
        Log::line(QStringLiteral("[Marblequill] No typing through the RemoteDesktop portal: %1")
                      .arg(reason));
    if (onSettled)
        std::exchange(onSettled, nullptr)();
}
