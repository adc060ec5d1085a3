#pragma once

#include "SessionBus.h"
#include "x11/support/ExternalWindow.h"

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

// GNOME Terminal as the application typed into. Its server runs on the test's own session bus,
// started here rather than by the bus's activation so that the test knows its process and ends
// it. Each window runs `cat` into a file of its own with the terminal in raw mode, so that every
// byte pasted arrives as it is.
class GnomeTerminal {
public:
    static bool isInstalled();

    // Starts the bus and the server, and waits until the server has taken its name on the bus.
    GnomeTerminal();
    ~GnomeTerminal();
    GnomeTerminal(const GnomeTerminal&) = delete;
    GnomeTerminal& operator=(const GnomeTerminal&) = delete;

    bool isRunning() const { return running; }
    // A new window, focused and active, which received() reads; false when none appeared.
    bool openWindow();
    // What the latest window has received: waits until `expected` has had time to arrive, then
    // a moment more for anything behind it.
    QByteArray received(const QByteArray& expected) const;

private:
    bool waitForName();
    QString outputFile() const;

    SessionBus bus;
    QProcess server;
    bool running = false;
    QTemporaryDir folder;
    int windows = 0;
    std::unique_ptr<ExternalWindow> window;
};
