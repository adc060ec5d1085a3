#include "GlobalShortcutsPortal.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Wayland/DesktopPortal.h"
#include "Platform/Wayland/PortalRequest.h"
#include "Platform/Wayland/PortalShortcut.h"

#include <QDBusMessage>
#include <QPointer>

#include <algorithm>

namespace {

QList<PortalShortcut> ourShortcuts() {
    return {{QString::fromLatin1(GlobalShortcutsPortal::shortcutId),
             {{QStringLiteral("description"), QStringLiteral("Show emoji picker")},
              {QStringLiteral("preferred_trigger"), QStringLiteral("CTRL+LOGO+space")}}}};
}

} // namespace

std::optional<QVariantMap> GlobalShortcutsPortal::ourShortcutIn(const QVariant& shortcuts) {
    const QList<PortalShortcut> listed = PortalShortcut::listIn(shortcuts);
    const auto ours =
        std::find_if(listed.cbegin(), listed.cend(), [](const PortalShortcut& shortcut) {
            return shortcut.id == QLatin1String(shortcutId);
        });
    return ours == listed.cend() ? std::nullopt : std::optional(ours->properties);
}

GlobalShortcutsPortal::GlobalShortcutsPortal(QDBusConnection bus, std::function<void()> onActivated,
                                             QObject* parent)
    : QObject(parent)
    , bus(std::move(bus))
    , onActivated(std::move(onActivated)) {
    PortalShortcut::registerType();
}

void GlobalShortcutsPortal::bind() {
    if (asked || !bus.isConnected())
        return;
    asked = true;
    bus.connect(DesktopPortal::service, DesktopPortal::path,
                DesktopPortal::globalShortcutsInterface, QStringLiteral("Activated"), this,
                SLOT(handleActivated(QDBusMessage)));
    QPointer<GlobalShortcutsPortal> self(this);
    DesktopPortal::whenRegistered(bus, [self] {
        if (self)
            self->createSession();
    });
}

// KDE Plasma 5.27 binds only the shortcuts offered with the session; portals from 1.20 on drop
// them from CreateSession and bind in BindShortcuts.
void GlobalShortcutsPortal::createSession() {
    QPointer<GlobalShortcutsPortal> self(this);
    request(QStringLiteral("CreateSession"),
            {QVariantMap{{QStringLiteral("session_handle_token"), QStringLiteral("marblequill")},
                         {QStringLiteral("shortcuts"), QVariant::fromValue(ourShortcuts())}}},
            [self](const QVariantMap& results) {
                if (!self)
                    return;
                self->session = results.value(QStringLiteral("session_handle")).toString();
                self->bindUnlessListed(results, &GlobalShortcutsPortal::listShortcuts);
            });
}

// A binding the desktop keeps from an earlier start is there to use: asking again makes KDE's
// portal open its settings page each time.
void GlobalShortcutsPortal::listShortcuts() {
    askOnSession(QStringLiteral("ListShortcuts"), {sessionHandle(), QVariantMap{}},
                 &GlobalShortcutsPortal::bindShortcut);
}

void GlobalShortcutsPortal::bindShortcut() {
    askOnSession(QStringLiteral("BindShortcuts"),
                 {sessionHandle(), QVariant::fromValue(ourShortcuts()), QString(), QVariantMap{}},
                 &GlobalShortcutsPortal::reportUnbound);
}

void GlobalShortcutsPortal::askOnSession(const QString& method, QVariantList arguments, Step next) {
    QPointer<GlobalShortcutsPortal> self(this);
    request(method, std::move(arguments), [self, next](const QVariantMap& results) {
        if (self)
            self->bindUnlessListed(results, next);
    });
}

// Bound only where the portal's answer lists the shortcut; otherwise the next step.
void GlobalShortcutsPortal::bindUnlessListed(const QVariantMap& results, Step next) {
    if (session.isEmpty())
        return;
    if (ourShortcutIn(results.value(QStringLiteral("shortcuts"))))
        markBound();
    else
        (this->*next)();
}

void GlobalShortcutsPortal::reportUnbound() {
    Log::line(QStringLiteral("[Marblequill] The GlobalShortcuts portal bound no shortcut: the "
                             "desktop's own shortcut can run \"marblequill --toggle\""));
}

QVariant GlobalShortcutsPortal::sessionHandle() const {
    return QVariant::fromValue(QDBusObjectPath(session));
}

void GlobalShortcutsPortal::markBound() {
    bound = true;
    Log::line(
        QStringLiteral("[Marblequill] Global shortcut bound through the GlobalShortcuts portal"));
}

void GlobalShortcutsPortal::request(const QString& method, QVariantList arguments,
                                    std::function<void(const QVariantMap&)> then) {
    PortalRequest::send(
        bus, DesktopPortal::globalShortcutsInterface, method, std::move(arguments),
        [method, then = std::move(then)](const PortalRequest::Answer& answer) {
            if (!answer.response)
                Log::line(QStringLiteral("[Marblequill] No GlobalShortcuts portal answered %1: %2")
                              .arg(method, answer.error));
            else if (*answer.response != 0)
                Log::line(QStringLiteral("[Marblequill] The GlobalShortcuts portal refused %1 "
                                         "(response %2)")
                              .arg(method)
                              .arg(*answer.response));
            else
                then(answer.results);
        },
        this);
}

// Activated(o session_handle, s shortcut_id, t timestamp, a{sv} options)
void GlobalShortcutsPortal::handleActivated(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    // Presses count only for a shortcut the desktop said it bound.
    if (arguments.size() < 2 || !onActivated || !bound)
        return;
    if (arguments.at(0).value<QDBusObjectPath>().path() == session &&
        arguments.at(1).toString() == QLatin1String(shortcutId))
        onActivated();
}
