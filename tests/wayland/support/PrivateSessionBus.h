#pragma once

#include <QProcess>
#include <QString>

// A session bus of the test's own (dbus-daemon) with its socket in `folder`, open to every
// user, so that the picker (the session's user) and this process meet there and nowhere else.
class PrivateSessionBus {
public:
    explicit PrivateSessionBus(const QString& folder);
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty until the bus listens.
    const QString& address() const { return busAddress; }

private:
    QProcess daemon;
    QString busAddress;
};
