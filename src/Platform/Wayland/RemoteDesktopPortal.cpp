#include "RemoteDesktopPortal.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Wayland/DesktopPortal.h"
#include "Platform/Wayland/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QPointer>

namespace {

// The device types of SelectDevices: keyboard only.
constexpr uint kKeyboard = 1;
// Each portal session needs a path of its own: KDE's portal fails a second session on a path
// the GlobalShortcuts session already took.
const QString sessionToken = QStringLiteral("marblequill_typing");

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
    request(QStringLiteral("CreateSession"),
            {QVariantMap{{QStringLiteral("session_handle_token"), sessionToken}}},
            [self](const QVariantMap& results) {
                if (!self)
                    return;
                self->session = results.value(QStringLiteral("session_handle")).toString();
                const QVariant handle = QVariant::fromValue(QDBusObjectPath(self->session));
                self->request(QStringLiteral("SelectDevices"),
                              {handle, QVariantMap{{QStringLiteral("types"), kKeyboard}}},
                              [self, handle](const QVariantMap&) {
                                  if (!self)
                                      return;
                                  self->request(
                                      QStringLiteral("Start"), {handle, QString(), QVariantMap{}},
                                      [self](const QVariantMap& granted) {
                                          if (!self)
                                              return;
                                          if (granted.value(QStringLiteral("devices")).toUInt() &
                                              kKeyboard)
                                              self->settle(State::granted);
                                          else
                                              self->settle(State::refused,
                                                           QStringLiteral("the desktop granted "
                                                                          "no keyboard"));
                                      });
                              });
            });
}

QString RemoteDesktopPortal::obstacle() const {
    return current == State::granted ? QString() : why;
}

bool RemoteDesktopPortal::sendKeysym(quint32 keysym, bool pressed) {
    if (current != State::granted || !bus.isConnected())
        return false;
    pendingKeys.push_back({keysym, pressed});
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
    const auto [keysym, pressed] = pendingKeys.front();
    pendingKeys.pop_front();
    QDBusMessage call = DesktopPortal::methodCall(DesktopPortal::remoteDesktopInterface,
                                                  QStringLiteral("NotifyKeyboardKeysym"));
    call << QVariant::fromValue(QDBusObjectPath(session)) << QVariantMap() << int(keysym)
         << uint(pressed ? 1 : 0);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                sendNextKey();
            });
}

// A request the user cancels (response 1) is a refusal; the portal missing or failing otherwise
// leaves the route unavailable.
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

void RemoteDesktopPortal::settle(State state, const QString& reason) {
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
