#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// One shortcut as the GlobalShortcuts portal hands shortcuts over, a(sa{sv}): its id and its
// properties (description, preferred_trigger; trigger_description once bound).
struct PortalShortcut {
    QString id;
    QVariantMap properties;

    // Makes the type known to QtDBus; any number of calls.
    static void registerType();
    // The shortcuts of a portal's list; empty when it holds none or is no such list.
    static QList<PortalShortcut> listIn(const QVariant& shortcuts);
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

Q_DECLARE_METATYPE(PortalShortcut)
