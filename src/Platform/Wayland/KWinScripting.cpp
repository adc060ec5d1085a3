#include "KWinScripting.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileDevice>

namespace {

const QString kPath = QStringLiteral("/Scripting");
const QString kInterface = QStringLiteral("org.kde.kwin.Scripting");
// KWin answers at once; a KWin that hangs must not hang us.
constexpr int kCallTimeoutMs = 2000;
constexpr QFileDevice::Permissions kUserOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kUserOnlyFolder = kUserOnly | QFileDevice::ExeOwner;

} // namespace

const QString KWinScripting::service = QStringLiteral("org.kde.KWin");

KWinScripting::KWinScripting(QDBusConnection bus, QString folder)
    : bus(std::move(bus))
    , folder(std::move(folder)) {}

bool KWinScripting::isAvailable(const QDBusConnection& bus) {
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(service).value();
}

bool KWinScripting::run(const QString& plugin, const QByteArray& text) {
    const QString path = QDir(folder).filePath(plugin + QStringLiteral(".js"));
    unload(plugin);
    if (!writeUserOnly(path, text))
        return false;
    // The script's id; -1 when KWin refuses it (a script already loaded under that name).
    const QDBusMessage loaded = call(QStringLiteral("loadScript"), {path, plugin});
    return isAnswer(loaded) && loaded.arguments().value(0, -1).toInt() >= 0 &&
           isAnswer(call(QStringLiteral("start"), {}));
}

bool KWinScripting::unload(const QString& plugin) {
    return isAnswer(call(QStringLiteral("unloadScript"), {plugin}));
}

// The file is made anew, so that no one else can have opened it before it held our text.
bool KWinScripting::writeUserOnly(const QString& path, const QByteArray& text) const {
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, kUserOnlyFolder))
        return false;
    QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kUserOnly) &&
           file.write(text) == text.size() && file.flush();
}

QDBusMessage KWinScripting::call(const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, kPath, kInterface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, kCallTimeoutMs);
}

bool KWinScripting::isAnswer(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage;
}
