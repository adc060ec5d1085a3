#include "WaylandSessionCheck.h"

#include "Platform/Wayland/DesktopPortal.h"
#include "Platform/Wayland/GlobalShortcutsPortal.h"
#include "Platform/Wayland/KWinScripting.h"
#include "Platform/Wayland/KWinWindowTracker.h"
#include "Platform/Wayland/PortalRequest.h"
#include "Platform/Wayland/SwayBindings.h"
#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/Wayland/WaylandDesktopPlatform.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QKeySequence>

#include <wayland-client.h>

namespace {

const QString waylandSession = QStringLiteral("Wayland session");
const QString virtualKeyboard = QStringLiteral("Virtual keyboard");
const QString hotkeyBinding = QStringLiteral("Hot key on Wayland");
const QString clipboardRestore = QStringLiteral("Clipboard after a paste");
const QString frontApplication = QStringLiteral("Application in front");

QString displayShown(const QByteArray& displayName) {
    const QByteArray name = displayName.isEmpty() ? qgetenv("WAYLAND_DISPLAY") : displayName;
    return name.isEmpty() ? QStringLiteral("(WAYLAND_DISPLAY is not set)")
                          : QString::fromLocal8Bit(name);
}

// The portal's version of `interface`, absent where the desktop's portal does not offer it.
std::optional<uint> portalVersion(const QString& interface) {
    const std::optional<QVariant> version = DesktopPortal::property(
        QDBusConnection::sessionBus(), interface, QStringLiteral("version"));
    return version ? std::optional<uint>(version->toUInt()) : std::nullopt;
}

// Each line says only what the check confirmed; waiting on the desktop is fine here.
constexpr int kPortalWaitMs = 5000;
constexpr std::chrono::milliseconds kKWinReportWait{2000};

const QString ownBinding = QStringLiteral(
    "bind Ctrl+Super+Space to \"marblequill --toggle\" in the desktop's keyboard settings "
    "(sway: bindsym Ctrl+Mod4+space exec marblequill --toggle)");

// What the desktop's GlobalShortcuts portal holds for us, asked on a session of the check's own,
// which binds nothing and is closed again.
struct HeldShortcut {
    // Why the portal did not answer, when it did not.
    QString error;
    bool listed = false;
    // The keys the desktop gave the shortcut, as it describes them; empty when none.
    QString trigger;
};

HeldShortcut readHeldShortcut(const QDBusConnection& bus) {
    const PortalRequest::Answer created = PortalRequest::sendAndWait(
        bus, DesktopPortal::globalShortcutsInterface, QStringLiteral("CreateSession"),
        {QVariantMap{
            {QStringLiteral("session_handle_token"), QStringLiteral("marblequill_check")}}},
        kPortalWaitMs);
    const QString session = created.results.value(QStringLiteral("session_handle")).toString();
    if (created.response != 0u || session.isEmpty())
        return {PortalRequest::describe(created, QStringLiteral("CreateSession")), false, {}};
    const PortalRequest::Answer listed = PortalRequest::sendAndWait(
        bus, DesktopPortal::globalShortcutsInterface, QStringLiteral("ListShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(session)), QVariantMap{}}, kPortalWaitMs);
    DesktopPortal::closeSession(bus, session);
    if (listed.response != 0u)
        return {PortalRequest::describe(listed, QStringLiteral("ListShortcuts")), false, {}};
    const std::optional<QVariantMap> ours =
        GlobalShortcutsPortal::ourShortcutIn(listed.results.value(QStringLiteral("shortcuts")));
    if (!ours)
        return {{}, false, {}};
    return {{}, true, ours->value(QStringLiteral("trigger_description")).toString()};
}

// Plasma 5.27's portal lists only what a session itself was offered: KDE's shortcut service,
// which holds what the portal bound, is asked instead, where it runs.
std::optional<QString> kdeShortcutKeys(const QDBusConnection& bus) {
    const QString service = QStringLiteral("org.kde.kglobalaccel");
    if (!bus.interface() || !bus.interface()->isServiceRegistered(service).value())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/kglobalaccel"),
                                                       QStringLiteral("org.kde.KGlobalAccel"),
                                                       QStringLiteral("shortcut"));
    call << QStringList{QString::fromLatin1(WaylandDesktopPlatform::appId),
                        QString::fromLatin1(GlobalShortcutsPortal::shortcutId), QString(),
                        QString()};
    const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalWaitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QList<int> keys = qdbus_cast<QList<int>>(reply.arguments().first());
    if (keys.isEmpty() || keys.first() == 0)
        return std::nullopt;
    return QKeySequence(keys.first()).toString(QKeySequence::PortableText);
}

// Wayland gives no client a global key grab: the desktop binds the shortcut for us through its
// portal, or its own binding runs the picker. Only a binding found is reported as one.
SelfCheckResult hotkey() {
    if (const std::optional<QString> keys = SwayBindings::toggleBinding())
        return {hotkeyBinding,
                true,
                false,
                QStringLiteral("sway binds %1 to \"marblequill --toggle\"").arg(*keys),
                {}};
    const std::optional<uint> version = portalVersion(DesktopPortal::globalShortcutsInterface);
    if (!version)
        return {hotkeyBinding, false, false,
                QStringLiteral("Wayland lets no client grab keys and the desktop offers no "
                               "GlobalShortcuts portal: no binding of the hot key was found"),
                ownBinding};
    const QString portal =
        QStringLiteral("the desktop's GlobalShortcuts portal (version %1)").arg(*version);
    HeldShortcut shortcut = readHeldShortcut(QDBusConnection::sessionBus());
    if (shortcut.error.isEmpty() && !shortcut.listed) {
        if (const std::optional<QString> keys = kdeShortcutKeys(QDBusConnection::sessionBus()))
            shortcut = {{}, true, *keys};
    }
    if (!shortcut.error.isEmpty())
        return {hotkeyBinding, false, false,
                QStringLiteral("%1 refused the picker: %2").arg(portal, shortcut.error),
                ownBinding};
    if (shortcut.listed && !shortcut.trigger.isEmpty())
        return {hotkeyBinding,
                true,
                false,
                QStringLiteral("%1 holds the picker's shortcut, bound to %2")
                    .arg(portal, shortcut.trigger),
                {}};
    return {hotkeyBinding, false, false,
            shortcut.listed
                ? QStringLiteral("%1 holds the picker's shortcut, with no keys").arg(portal)
                : QStringLiteral("%1 holds no shortcut of the picker's yet").arg(portal),
            QStringLiteral("start Marblequill, which asks the desktop to bind Ctrl+Super+Space "
                           "(answer the desktop's dialog if it shows one, or give the shortcut "
                           "keys in its settings); or %1")
                .arg(ownBinding)};
}

// Without a virtual keyboard, the RemoteDesktop portal pastes once the user grants it a
// keyboard. Asking here would show the desktop's permission dialog: the check only looks.
SelfCheckResult typing(const WaylandConnection& connection) {
    if (connection.virtualKeyboardManager())
        return {virtualKeyboard,
                true,
                false,
                QStringLiteral("the compositor offers zwp_virtual_keyboard_v1: emoji are typed "
                               "as keys into the focused window, which GTK and terminal windows "
                               "take; Chromium and Electron applications and KDE's editors "
                               "(KWrite, Kate) do not take emoji typed as keys"),
                {}};
    const std::optional<QVariant> devices = DesktopPortal::property(
        QDBusConnection::sessionBus(), DesktopPortal::remoteDesktopInterface,
        QStringLiteral("AvailableDeviceTypes"));
    if (devices && (devices->toUInt() & DesktopPortal::keyboardDevice))
        return {virtualKeyboard,
                true,
                false,
                QStringLiteral("the compositor offers no zwp_virtual_keyboard_v1; the desktop's "
                               "RemoteDesktop portal offers a keyboard, which pastes emoji once "
                               "the desktop grants the picker its permission (not asked here); "
                               "X11 terminals without a paste key get them through Xwayland"),
                {}};
    return {virtualKeyboard, false, false,
            QStringLiteral("the compositor offers no zwp_virtual_keyboard_v1 and the desktop no "
                           "RemoteDesktop portal: a chosen emoji is copied instead of typed"),
            QStringLiteral("paste it with Ctrl+V; wlroots compositors (sway, Hyprland, river, "
                           "labwc, wayfire) type it")};
}

QString applicationInFrontFailure(const std::optional<KWinWindowList::FirstReport>& report) {
    if (!report)
        return QStringLiteral("KWin did not take the script that reports its active window");
    if (report->reporting == KWinWindowList::Reporting::failed)
        return QStringLiteral("KWin's scripting failed to report the active window (%1)")
            .arg(report->failure);
    return QStringLiteral("KWin took the script that reports its active window, which did not "
                          "report within %1 ms")
        .arg(kKWinReportWait.count());
}

// Where the portal pastes, the paste key depends on the application that receives it, which only
// KWin tells: a script of the check's own must report before the line says so.
SelfCheckResult applicationInFront() {
    const QString unknownFront =
        QStringLiteral("a paste is Ctrl+V, which terminals do not take, and --target-app has "
                       "no effect");
    const QString pasteByHand = QStringLiteral(
        "where the emoji stays on the clipboard, paste it into a terminal with Ctrl+Shift+V");
    if (!KWinScripting::isAvailable(QDBusConnection::sessionBus()))
        return {frontApplication, false, false,
                QStringLiteral("the compositor tells no client which window is active: %1")
                    .arg(unknownFront),
                pasteByHand};
    const std::optional<KWinWindowList::FirstReport> report = KWinWindowTracker::tryReporting(
        QString::fromLatin1(WaylandDesktopPlatform::appId), kKWinReportWait);
    if (report && report->reporting == KWinWindowList::Reporting::listed)
        return {frontApplication,
                true,
                false,
                QStringLiteral("KWin's scripting reports the active window: terminals get "
                               "Ctrl+Shift+V, and --target-app activates its application"),
                {}};
    return {frontApplication, false, false,
            QStringLiteral("%1: %2").arg(applicationInFrontFailure(report), unknownFront),
            pasteByHand};
}

// Matters only where the portal pastes through the clipboard.
SelfCheckResult clipboard(const WaylandConnection& connection) {
    if (connection.dataControlManager())
        return {clipboardRestore,
                true,
                false,
                QStringLiteral("the compositor offers zwlr_data_control_manager_v1: the clipboard "
                               "is put back after a paste"),
                {}};
    return {clipboardRestore, false, false,
            QStringLiteral("the compositor offers no zwlr_data_control_manager_v1: a paste "
                           "leaves the emoji on the clipboard"),
            QStringLiteral("copy again what the clipboard held")};
}

} // namespace

// Callable before the application object exists, so without our event-reading connection.
bool WaylandSessionCheck::canReachDisplay(const QByteArray& displayName) {
    wl_display* display =
        wl_display_connect(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!display)
        return false;
    wl_display_disconnect(display);
    return true;
}

std::vector<SelfCheckResult> WaylandSessionCheck::run(const QByteArray& displayName) {
    const std::shared_ptr<WaylandConnection> connection = WaylandConnection::open(displayName);
    if (!connection)
        return {{waylandSession, false, true,
                 QStringLiteral("no compositor answers on %1").arg(displayShown(displayName)),
                 QStringLiteral("run Marblequill inside the Wayland session, with "
                                "WAYLAND_DISPLAY naming its compositor")}};
    std::vector<SelfCheckResult> results{
        {waylandSession,
         true,
         true,
         QStringLiteral("compositor on %1").arg(displayShown(displayName)),
         {}},
        typing(*connection)};
    if (!connection->virtualKeyboardManager())
        results.push_back(applicationInFront());
    results.push_back(clipboard(*connection));
    results.push_back(hotkey());
    return results;
}
