#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QString>

// The desktop portal's GlobalShortcuts and RemoteDesktop interfaces as a desktop without a real
// one would need them answered: it records every call, answers each request through its
// Response signal (granting it, or refusing RemoteDesktop's Start as a user would), hands out a
// restore token where RemoteDesktop's version and the session's persist mode call for one, and
// presses the bound shortcut on request.
class StandInPortal : public QDBusVirtualObject {
    Q_OBJECT
public:
    // Takes the portal's name on the bus at `address`; `isReady` says whether that worked.
    explicit StandInPortal(const QString& address);
    ~StandInPortal() override;

    bool isReady() const { return ready; }
    // Whether the user grants RemoteDesktop's Start; granted unless told otherwise.
    void setGrantsRemoteDesktop(bool grants) { grantsRemoteDesktop = grants; }
    // The RemoteDesktop interface's "version" property; 1 unless told otherwise.
    void setRemoteDesktopVersion(uint version) { remoteDesktopVersion = version; }
    // The restore token the last granted Start handed out; empty when none did.
    const QString& lastRestoreToken() const { return restoreToken; }
    // Every method called so far, in order.
    const QList<QDBusMessage>& calls() const { return received; }
    // The Activated signal of the GlobalShortcuts session handed out, for `shortcutId`.
    bool activate(const QString& shortcutId);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    bool answerProperty(const QDBusMessage& message);
    QVariantMap startResults();

    QDBusConnection bus;
    QList<QDBusMessage> received;
    // Only the GlobalShortcuts session sends Activated; RemoteDesktop's may come later.
    QString shortcutsSession;
    bool ready = false;
    bool grantsRemoteDesktop = true;
    uint remoteDesktopVersion = 1;
    bool persistRequested = false;
    QString restoreToken;
    int restoreTokensHandedOut = 0;
};
