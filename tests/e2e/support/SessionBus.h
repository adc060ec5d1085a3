#pragma once

#include <QProcess>

// A session bus of the test's own (dbus-daemon), at the address with-xvfb.sh gives the session:
// the picker and the test reach it as they would a desktop's bus. Stopped when it goes.
class SessionBus {
public:
    ~SessionBus();

    // Starts it and waits until it accepts connections.
    bool start();

private:
    QProcess daemon;
};
