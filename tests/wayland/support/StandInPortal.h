#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>

// The desktop portal's GlobalShortcuts and RemoteDesktop interfaces, and its host registry, as
// a desktop without a real one would need them answered: it records every call, answers each
// request through its Response signal (granting it, or refusing RemoteDesktop's Start as a user
// would), hands out a restore token where RemoteDesktop's version and the session's persist mode
// call for one, binds shortcuts where its desktop does, presses the bound shortcut on request and
// ends the RemoteDesktop session as a user stopping it would.
class StandInPortal : public QDBusVirtualObject {
    Q_OBJECT
public:
    // Takes the portal's name on the bus at `address`; `isReady` says whether that worked.
    explicit StandInPortal(const QString& address);
    ~StandInPortal() override;

    // Where the desktop binds shortcuts: offered with CreateSession (Plasma 5.27), in
    // BindShortcuts (portals from 1.20 on), or nowhere (the user cancels the bind dialog).
    enum class Binding { atCreateSession, onBind, refused };

    bool isReady() const { return ready; }
    void setBinding(Binding binding) { shortcutBinding = binding; }
    // Shortcuts the desktop holds from an earlier start; ListShortcuts lists them.
    void keepShortcutFromEarlierStart(const QString& shortcutId);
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
    // The RemoteDesktop session's Closed signal, as when the user stops it.
    bool closeRemoteDesktopSession();
    // Whether key notifications get an error reply, as for a session the desktop dropped.
    void setRefusesKeys(bool refuses) { refusesKeys = refuses; }
    // The application id each caller registered, by caller.
    const QMap<QString, QString>& registeredApplications() const { return registered; }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    bool answerProperty(const QDBusMessage& message);
    bool answerRegistration(const QDBusMessage& message);
    QVariantMap startResults();
    // The results of a GlobalShortcuts request, and its response.
    std::pair<QVariantMap, uint> shortcutResults(const QDBusMessage& message,
                                                 const QVariantMap& options);

    QDBusConnection bus;
    QList<QDBusMessage> received;
    // Only the GlobalShortcuts session sends Activated; RemoteDesktop's may come later.
    QString shortcutsSession;
    QString remoteDesktopSession;
    Binding shortcutBinding = Binding::onBind;
    QStringList boundShortcuts;
    bool refusesKeys = false;
    QMap<QString, QString> registered;
    bool ready = false;
    bool grantsRemoteDesktop = true;
    uint remoteDesktopVersion = 1;
    bool persistRequested = false;
    QString restoreToken;
    int restoreTokensHandedOut = 0;
};
