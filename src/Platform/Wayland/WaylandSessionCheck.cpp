#include "WaylandSessionCheck.h"

#include "Platform/Wayland/DesktopPortal.h"
#include "Platform/Wayland/KWinScripting.h"
#include "Platform/Wayland/WaylandConnection.h"

#include <QDBusConnection>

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

// Wayland gives no client a global key grab: the desktop's own binding starts the picker, or
// the desktop binds the shortcut for us through its portal.
SelfCheckResult hotkey() {
    const QString binding =
        QStringLiteral("the desktop's own shortcut can run \"marblequill --toggle\"");
    if (const std::optional<uint> version = portalVersion(DesktopPortal::globalShortcutsInterface))
        return {hotkeyBinding,
                true,
                false,
                QStringLiteral("the desktop's GlobalShortcuts portal (version %1) binds "
                               "Ctrl+Super+Space; %2 too")
                    .arg(*version)
                    .arg(binding),
                {}};
    return {hotkeyBinding,
            true,
            false,
            QStringLiteral("Wayland lets no client grab keys: %1").arg(binding),
            {}};
}

// Without a virtual keyboard, the RemoteDesktop portal pastes once the user grants it a
// keyboard. Asking here would show the desktop's permission dialog: the check only looks.
SelfCheckResult typing(const WaylandConnection& connection) {
    if (connection.virtualKeyboardManager())
        return {virtualKeyboard,
                true,
                false,
                QStringLiteral("the compositor offers zwp_virtual_keyboard_v1: emoji are typed "
                               "into the focused window"),
                {}};
    const std::optional<QVariant> devices = DesktopPortal::property(
        QDBusConnection::sessionBus(), DesktopPortal::remoteDesktopInterface,
        QStringLiteral("AvailableDeviceTypes"));
    if (devices && (devices->toUInt() & DesktopPortal::keyboardDevice))
        return {virtualKeyboard,
                true,
                false,
                QStringLiteral("the compositor offers no zwp_virtual_keyboard_v1; the desktop's "
                               "RemoteDesktop portal pastes emoji with Ctrl+V once its "
                               "permission is granted"),
                {}};
    return {virtualKeyboard, false, false,
            QStringLiteral("the compositor offers no zwp_virtual_keyboard_v1 and the desktop no "
                           "RemoteDesktop portal: a chosen emoji is copied instead of typed"),
            QStringLiteral("paste it with Ctrl+V; wlroots compositors (sway, Hyprland, river, "
                           "labwc, wayfire) type it")};
}

// Where the portal pastes, the paste key depends on the application that receives it, which only
// KWin tells.
SelfCheckResult applicationInFront() {
    if (KWinScripting::isAvailable(QDBusConnection::sessionBus()))
        return {frontApplication,
                true,
                false,
                QStringLiteral("KWin's scripting reports the active window: terminals get "
                               "Ctrl+Shift+V, and --target-app activates its application"),
                {}};
    return {frontApplication, false, false,
            QStringLiteral("the compositor tells no client which window is active: a paste is "
                           "Ctrl+V, which terminals do not take, and --target-app has no effect"),
            QStringLiteral("where the emoji stays on the clipboard, paste it into a terminal "
                           "with Ctrl+Shift+V")};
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
