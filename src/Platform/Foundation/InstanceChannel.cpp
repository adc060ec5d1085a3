#include "InstanceChannel.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString objectPath = QStringLiteral("/com/marblequill/Marblequill");
const QString interfaceName = QStringLiteral("com.marblequill.Marblequill");
// A whole argument list fits many times over; anything longer is not from a start of ours.
constexpr qint64 maxMessageBytes = 64 * 1024;
const QByteArray acknowledgement = "ok\n";

// Lets the event loop run until `done` holds or the deadline passes: the instance that answers
// may live in this very thread (as in tests).
template <typename Condition> bool runEventsUntil(const QDeadlineTimer& deadline, Condition done) {
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// ":0" and ":0.1" name screens of one X server, which one picker serves. `allowed` is what the
// name may hold; everything else becomes "_".
QString displayKey(const QString& display, const QString& allowed) {
    QString name = display;
    name.replace(QRegularExpression(QStringLiteral("(:\\d+)\\.\\d+$")), QStringLiteral("\\1"));
    name.replace(QRegularExpression(QStringLiteral("[^%1]").arg(allowed)), QStringLiteral("_"));
    return name.isEmpty() ? QStringLiteral("default") : name;
}

QString socketNameForDisplay(const QString& display) {
    return QStringLiteral("marblequill-") + displayKey(display, QStringLiteral("A-Za-z0-9._-"));
}

// A bus name element holds letters, digits and "_" and never starts with a digit.
QString busServiceForDisplay(const QString& display) {
    return QStringLiteral("com.marblequill.Marblequill.display_") +
           displayKey(display, QStringLiteral("A-Za-z0-9_"));
}

const QByteArray statusQuestion = "{\"question\":\"status\"}";

std::optional<QJsonObject> jsonObject(const QByteArray& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

// Each channel talks over a bus connection of its own: a name a connection already owns would
// be granted to it again.
QDBusConnection busConnection(const InstanceChannel* channel) {
    return QDBusConnection::connectToBus(
        QDBusConnection::SessionBus,
        QStringLiteral("marblequill-instance-%1").arg(reinterpret_cast<quintptr>(channel)));
}

} // namespace

InstanceChannel::Address InstanceChannel::Address::forSession() {
    const QString display =
        qEnvironmentVariable("DISPLAY", qEnvironmentVariable("WAYLAND_DISPLAY"));
    return Address{
        .busService = busServiceForDisplay(display),
        .socketPath = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                      QLatin1Char('/') + socketNameForDisplay(display),
    };
}

InstanceChannel::InstanceChannel(Address address, QObject* parent)
    : QObject(parent)
    , address(std::move(address)) {}

InstanceChannel::~InstanceChannel() {
    if (server)
        server->close();
    releaseLock();
    QDBusConnection::disconnectFromBus(busConnection(this).name());
}

QString InstanceChannel::routeName() const {
    switch (route) {
    case Route::sessionBus:
        return QStringLiteral("session bus");
    case Route::localSocket:
        return QStringLiteral("local socket");
    case Route::none:
        break;
    }
    return {};
}

InstanceChannel::Claim InstanceChannel::claim() {
    return busConnection(this).isConnected() ? claimOnBus() : claimLocalSocket();
}

// The object is in place before the name is taken, so no later start finds the name without it.
InstanceChannel::Claim InstanceChannel::claimOnBus() {
    route = Route::sessionBus;
    QDBusConnection bus = busConnection(this);
    if (!bus.registerObject(objectPath, interfaceName, this,
                            QDBusConnection::ExportScriptableSlots)) {
        error = QStringLiteral("the object path %1 is taken").arg(objectPath);
        return Claim::unavailable;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(address.busService,
                                         QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return Claim::claimed;
    bus.unregisterObject(objectPath);
    if (!reply.isValid()) {
        error = reply.error().message();
        return Claim::unavailable;
    }
    return Claim::heldElsewhere;
}

InstanceChannel::Claim InstanceChannel::claimLocalSocket() {
    route = Route::localSocket;
    if (!QDir().mkpath(QFileInfo(address.socketPath).absolutePath())) {
        error = QStringLiteral("the folder of %1 cannot be made").arg(address.socketPath);
        return Claim::unavailable;
    }
    const QByteArray lockPath = QFile::encodeName(address.socketPath + QStringLiteral(".lock"));
    const int descriptor = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        error = QStringLiteral("the lock file %1 cannot be opened: %2")
                    .arg(QFile::decodeName(lockPath), QString::fromLocal8Bit(strerror(errno)));
        return Claim::unavailable;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        error = QString::fromLocal8Bit(strerror(errno));
        ::close(descriptor);
        return held ? Claim::heldElsewhere : Claim::unavailable;
    }
    lockDescriptor = descriptor;
    // A socket file here is one whose owner is gone.
    QLocalServer::removeServer(address.socketPath);
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(address.socketPath)) {
        error = server->errorString();
        delete server;
        server = nullptr;
        releaseLock();
        return Claim::unavailable;
    }
    connect(server, &QLocalServer::newConnection, this, &InstanceChannel::acceptConnections);
    return Claim::claimed;
}

void InstanceChannel::releaseLock() {
    if (lockDescriptor < 0)
        return;
    ::close(lockDescriptor);
    lockDescriptor = -1;
}

bool InstanceChannel::send(const QStringList& arguments, int timeoutMs) {
    return busConnection(this).isConnected() ? sendOnBus(arguments, timeoutMs)
                                             : sendOnLocalSocket(arguments, timeoutMs);
}

bool InstanceChannel::sendOnBus(const QStringList& arguments, int timeoutMs) {
    route = Route::sessionBus;
    QDBusMessage call = QDBusMessage::createMethodCall(
        address.busService, objectPath, interfaceName, QStringLiteral("handleArguments"));
    call << arguments;
    const QDBusMessage reply = busConnection(this).call(call, QDBus::BlockWithGui, timeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        error = reply.errorMessage();
        return false;
    }
    return true;
}

bool InstanceChannel::sendOnLocalSocket(const QStringList& arguments, int timeoutMs) {
    route = Route::localSocket;
    const std::optional<QByteArray> reply = exchangeOnLocalSocket(
        QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact),
        timeoutMs);
    if (!reply)
        return false;
    if (*reply != acknowledgement) {
        error = QStringLiteral("the running instance closed the connection");
        return false;
    }
    return true;
}

std::optional<QJsonObject> InstanceChannel::askStatus(int timeoutMs) {
    return busConnection(this).isConnected() ? askStatusOnBus(timeoutMs)
                                             : askStatusOnLocalSocket(timeoutMs);
}

std::optional<QJsonObject> InstanceChannel::askStatusOnBus(int timeoutMs) {
    route = Route::sessionBus;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        address.busService, objectPath, interfaceName, QStringLiteral("status"));
    const QDBusReply<QString> reply =
        busConnection(this).call(call, QDBus::BlockWithGui, timeoutMs);
    if (!reply.isValid()) {
        error = reply.error().message();
        return std::nullopt;
    }
    std::optional<QJsonObject> status = jsonObject(reply.value().toUtf8());
    if (!status)
        error = QStringLiteral("the running instance answered no status");
    return status;
}

// Without a socket file no instance listens, and none is waited for.
std::optional<QJsonObject> InstanceChannel::askStatusOnLocalSocket(int timeoutMs) {
    route = Route::localSocket;
    if (!QFileInfo::exists(address.socketPath)) {
        error = QStringLiteral("no instance listens on %1").arg(address.socketPath);
        return std::nullopt;
    }
    const std::optional<QByteArray> reply = exchangeOnLocalSocket(statusQuestion, timeoutMs);
    std::optional<QJsonObject> status = reply ? jsonObject(*reply) : std::nullopt;
    if (reply && !status)
        error = QStringLiteral("the running instance answered no status");
    return status;
}

// The owner may hold the lock and not listen yet: it is given until the deadline to start.
std::optional<QByteArray> InstanceChannel::exchangeOnLocalSocket(const QByteArray& line,
                                                                 int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    const bool connected = runEventsUntil(deadline, [&] {
        socket.connectToServer(address.socketPath);
        return socket.waitForConnected(100);
    });
    if (!connected) {
        error = socket.errorString();
        return std::nullopt;
    }
    socket.write(line + '\n');
    const bool answered = runEventsUntil(deadline, [&] {
        return socket.canReadLine() || socket.state() == QLocalSocket::UnconnectedState;
    });
    if (!answered) {
        error = QStringLiteral("the running instance did not answer in time");
        return std::nullopt;
    }
    return socket.readLine(maxMessageBytes);
}

void InstanceChannel::acceptConnections() {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maxMessageBytes)
                    socket->abort();
                return;
            }
            answer(socket, socket->readLine(maxMessageBytes));
        });
    }
}

// A line is an argument list to act on or the status question; anything else is not from a
// start of ours.
void InstanceChannel::answer(QLocalSocket* socket, const QByteArray& line) {
    const QJsonDocument message = QJsonDocument::fromJson(line);
    if (message.isObject() &&
        message.object() == QJsonDocument::fromJson(statusQuestion).object()) {
        socket->write(status().toUtf8() + '\n');
        socket->disconnectFromServer();
        return;
    }
    if (!message.isArray()) {
        socket->abort();
        return;
    }
    QStringList arguments;
    for (const QJsonValue& value : message.array())
        arguments.append(value.toString());
    socket->write(acknowledgement);
    socket->disconnectFromServer();
    handleArguments(arguments);
}

QString InstanceChannel::status() const {
    const QJsonObject answer = statusProvider ? statusProvider() : QJsonObject();
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

void InstanceChannel::handleArguments(const QStringList& arguments) {
    QTimer::singleShot(0, this, [this, arguments] { emit argumentsReceived(arguments); });
}
