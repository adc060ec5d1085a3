#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

// KWin's scripting service (org.kde.KWin /Scripting): a script of ours, written to a file only
// this user may read, loaded under a plugin name of its own and run inside KWin.
class KWinScripting {
public:
    static const QString service;

    // `folder` is created for this user alone when missing.
    KWinScripting(QDBusConnection bus, QString folder);

    // True while KWin is on the bus.
    static bool isAvailable(const QDBusConnection& bus);

    // Writes `text` to the folder as `plugin`.js and runs it, after unloading whatever was
    // loaded under that plugin name before (a script left behind by an earlier process).
    bool run(const QString& plugin, const QByteArray& text);
    // Stops the script loaded as `plugin` and forgets it.
    bool unload(const QString& plugin);

private:
    bool writeUserOnly(const QString& path, const QByteArray& text) const;
    QDBusMessage call(const QString& method, const QVariantList& arguments);
    static bool isAnswer(const QDBusMessage& reply);

    QDBusConnection bus;
    QString folder;
};
