#include "X11Accessibility.h"

#include "Platform/Foundation/Log.h"

#include <xcb/xtest.h>

X11Accessibility::X11Accessibility(Session session, std::shared_ptr<X11Connection> connection)
    : session(session)
    , connection(std::move(connection)) {}

bool X11Accessibility::isTrusted() const {
    return session == Session::x11 && connection && connection->isAlive() &&
           connection->hasExtension(&xcb_test_id);
}

void X11Accessibility::requestTrust() {
    if (isTrusted())
        return;
    Log::line(QStringLiteral("[Accessibility] %1").arg(obstacle()));
    Log::line(QStringLiteral("[Accessibility] Marblequill needs an X11 session whose X server "
                             "offers the XTEST extension: log in to an X11 session (for example "
                             "\"GNOME on Xorg\") and start Marblequill there, with DISPLAY "
                             "naming that X server."));
}

QString X11Accessibility::obstacle() const {
    if (isTrusted())
        return {};
    switch (session) {
    case Session::wayland:
        return QStringLiteral("This is a Wayland session: the global shortcut and typing into "
                              "other applications are not available.");
    case Session::none:
        return QStringLiteral("No X display could be opened: the global shortcut and typing "
                              "into other applications are not available.");
    case Session::x11:
        break;
    }
    return connection && connection->isAlive()
               ? QStringLiteral("The X server offers no XTEST extension: typing into other "
                                "applications is not available.")
               : QStringLiteral("The connection to the X server is lost: the global shortcut "
                                "and typing into other applications are not available.");
}

QString X11Accessibility::guidance() const {
    if (isTrusted())
        return {};
    return QStringLiteral("Typing needs an X11 session whose X server offers the XTEST extension: "
                          "log in to an X11 session and start this app there");
}
