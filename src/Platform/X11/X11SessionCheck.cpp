#include "X11SessionCheck.h"

#include "Platform/Foundation/Log.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Keyboard.h"
#include "Platform/X11/X11KeyboardGrabber.h"

#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <algorithm>

namespace {

const QString x11Session = QStringLiteral("X11 session");
const QString xtest = QStringLiteral("XTEST");
const QString xinput = QStringLiteral("XInput 2");
const QString loginToX11 =
    QStringLiteral("log in to an X11 session (for example \"GNOME on Xorg\") and run Marblequill "
                   "there, with DISPLAY naming its X server");

QString displayShown(const QByteArray& displayName) {
    const QByteArray name = displayName.isEmpty() ? qgetenv("DISPLAY") : displayName;
    return name.isEmpty() ? QStringLiteral("(DISPLAY is not set)") : QString::fromLocal8Bit(name);
}

QString version(int major, int minor) {
    return QStringLiteral("version %1.%2").arg(major).arg(minor);
}

std::vector<SelfCheckResult> withoutServer(const QString& why) {
    const QString notAsked = QStringLiteral("not checked: no X server to ask");
    return {{x11Session, false, true, why, loginToX11},
            {xtest, false, true, notAsked, loginToX11},
            {xinput, false, true, notAsked, loginToX11}};
}

SelfCheckResult session(X11Connection& connection, const QByteArray& displayName) {
    const xcb_setup_t* setup = xcb_get_setup(connection.handle());
    const QString vendor =
        QString::fromLatin1(xcb_setup_vendor(setup), xcb_setup_vendor_length(setup));
    return {x11Session,
            true,
            true,
            QStringLiteral("display %1, %2 %3")
                .arg(displayShown(displayName), vendor)
                .arg(setup->release_number),
            {}};
}

SelfCheckResult xtestExtension(X11Connection& connection) {
    const QString remedy = QStringLiteral(
        "the X server must offer XTEST to type into other applications: Xorg does by default "
        "(see its \"Extensions\" section); start Xvfb or Xephyr without \"-extension XTEST\"");
    if (!connection.hasExtension(&xcb_test_id))
        return {xtest, false, true, QStringLiteral("the X server does not offer it"), remedy};
    const auto reply = connection.reply(xcb_test_get_version_reply,
                                        xcb_test_get_version(connection.handle(), 2, 2));
    if (!reply)
        return {xtest, false, true, QStringLiteral("the X server did not answer for it"), remedy};
    return {xtest, true, true, version(reply->major_version, reply->minor_version), {}};
}

// Raw events while another client grabs the keyboard need 2.1.
SelfCheckResult xinputExtension(X11Connection& connection) {
    const QString remedy = QStringLiteral(
        "the panel needs XInput 2.1 or later to notice clicks and keys outside it: use an X server "
        "from the last ten years (Xorg 1.11 or later)");
    if (!connection.hasExtension(&xcb_input_id))
        return {xinput, false, true, QStringLiteral("the X server does not offer XInput"), remedy};
    const auto reply = connection.reply(xcb_input_xi_query_version_reply,
                                        xcb_input_xi_query_version(connection.handle(), 2, 2));
    if (!reply)
        return {xinput, false, true, QStringLiteral("the X server did not answer for it"), remedy};
    const bool enough =
        reply->major_version > 2 || (reply->major_version == 2 && reply->minor_version >= 1);
    return {xinput, enough, true, version(reply->major_version, reply->minor_version),
            enough ? QString() : remedy};
}

// The same grabs the running picker makes, on this connection; they go when it closes. Another
// client's grab on any of them means that client gets the presses. The X server does not say
// which client holds a grab, so the picker running here is asked first.
SelfCheckResult hotkey(const std::shared_ptr<X11Connection>& connection, const EventTapScope& scope,
                       const QString& hotkeyName, bool heldByRunningPicker) {
    const QString name = QStringLiteral("Hot key %1").arg(hotkeyName);
    if (heldByRunningPicker)
        return {name,
                true,
                false,
                QStringLiteral("held by the Marblequill running on this display"),
                {}};
    auto keyboard = std::make_shared<X11Keyboard>(connection);
    const std::optional<uint16_t> modifiers = keyboard->modifiers().state(scope.requiredFlags());
    const std::vector<xcb_keycode_t> keycodes = keyboard->keycodesFor(scope.keyCode());
    if (!keyboard->isValid() || !modifiers || keycodes.empty())
        return {name, false, true, QStringLiteral("the keyboard has no keys for it"),
                QStringLiteral("use a keyboard layout with the Space, Ctrl and Super keys")};
    X11KeyboardGrabber grabber(connection, keyboard);
    // The grabber reports refusals in the log; here they are this line's answer.
    Log::setSink([](const QString&) {});
    grabber.watch({scope});
    Log::setSink({});
    const bool free = std::all_of(keycodes.begin(), keycodes.end(), [&](xcb_keycode_t keycode) {
        return grabber.takes(keycode, *modifiers);
    });
    if (free)
        return {name, true, false, QStringLiteral("free: no other client holds it"), {}};
    return {name, false, false,
            QStringLiteral("another client holds it (a shortcut of the desktop, or a picker "
                           "that is not Marblequill), so its presses never reach the picker"),
            QStringLiteral("free it in the desktop's keyboard settings, or bind \"marblequill "
                           "--toggle\" to another shortcut there")};
}

} // namespace

bool X11SessionCheck::canReachDisplay(const QByteArray& displayName) {
    xcb_connection_t* connection =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), nullptr);
    const bool reached = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return reached;
}

std::vector<SelfCheckResult> X11SessionCheck::run(const EventTapScope& hotkeyScope,
                                                  const QString& hotkeyName,
                                                  bool heldByRunningPicker,
                                                  const QByteArray& displayName) {
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return withoutServer(
            QStringLiteral("this is a Wayland session: X11 clients neither see other "
                           "applications' keys nor type into them"));
    const std::shared_ptr<X11Connection> connection = X11Connection::open(displayName);
    if (!connection)
        return withoutServer(
            QStringLiteral("no X server answers on %1").arg(displayShown(displayName)));
    std::vector<SelfCheckResult> results{session(*connection, displayName),
                                         xtestExtension(*connection), xinputExtension(*connection)};
    results.push_back(hotkey(connection, hotkeyScope, hotkeyName, heldByRunningPicker));
    return results;
}
