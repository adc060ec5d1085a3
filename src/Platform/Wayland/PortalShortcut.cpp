#include "PortalShortcut.h"

#include <QDBusMetaType>

void PortalShortcut::registerType() {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

QList<PortalShortcut> PortalShortcut::listIn(const QVariant& shortcuts) {
    registerType();
    const auto argument = shortcuts.value<QDBusArgument>();
    QList<PortalShortcut> listed;
    if (argument.currentSignature() == QLatin1String("a(sa{sv})"))
        argument >> listed;
    return listed;
}

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}
