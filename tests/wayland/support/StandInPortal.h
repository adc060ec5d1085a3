#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QString>

// The desktop portal's GlobalShortcuts interface as a desktop without a real one would need it
// answered: it records every call, grants each request through its Response signal, and presses
// the bound shortcut on request.
class StandInPortal : public QDBusVirtualObject {
    Q_OBJECT
public:
    // Takes the portal's name on the bus at `address`; `isReady` says whether that worked.
    explicit StandInPortal(const QString& address);
    ~StandInPortal() override;

    bool isReady() const { return ready; }
    // Every method called so far, in order.
    const QList<QDBusMessage>& calls() const { return received; }
    // The Activated signal of the session handed out, for `shortcutId`.
    bool activate(const QString& shortcutId);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusConnection bus;
    QList<QDBusMessage> received;
    QString session;
    bool ready = false;
};
