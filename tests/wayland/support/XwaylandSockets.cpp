#include "XwaylandSockets.h"

#include <QFile>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Displays far above those the X tests take with -displayfd.
constexpr int kFirstDisplay = 150;
constexpr int kLastDisplay = 250;

// A listening Unix socket at `path`, abstract when it starts with a NUL; -1 when taken.
int listenAt(const QByteArray& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || size_t(path.size()) >= sizeof(address.sun_path))
        return -1;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(path.size()));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        ::listen(fd, 64) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

XwaylandSockets::XwaylandSockets() {
    for (int candidate = kFirstDisplay; candidate <= kLastDisplay && !isOpen(); ++candidate)
        open(candidate);
}

XwaylandSockets::~XwaylandSockets() {
    if (!isOpen())
        return;
    ::close(pathSocket);
    ::close(abstractSocket);
    QFile::remove(socketPath());
    QFile::remove(lockPath());
}

// The lock file is made exclusively, so that no other X server takes the display meanwhile.
bool XwaylandSockets::open(int candidate) {
    display = candidate;
    QFile lock(lockPath());
    if (!lock.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        display = -1;
        return false;
    }
    lock.write(QByteArray::number(qint64(::getpid())).rightJustified(10, ' ') + '\n');
    lock.close();
    const QByteArray path = QFile::encodeName(socketPath());
    pathSocket = QFile::exists(socketPath()) ? -1 : listenAt(path);
    abstractSocket = pathSocket < 0 ? -1 : listenAt('\0' + path);
    if (abstractSocket >= 0)
        return true;
    if (pathSocket >= 0) {
        ::close(pathSocket);
        QFile::remove(socketPath());
    }
    QFile::remove(lockPath());
    display = -1;
    return false;
}

QString XwaylandSockets::displayName() const {
    return QStringLiteral(":%1").arg(display);
}

QStringList XwaylandSockets::kwinArguments() const {
    return {QStringLiteral("--xwayland"),
            QStringLiteral("--xwayland-fd"),
            QString::number(pathSocket),
            QStringLiteral("--xwayland-fd"),
            QString::number(abstractSocket),
            QStringLiteral("--xwayland-display"),
            displayName()};
}

QString XwaylandSockets::socketPath() const {
    return QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
}

QString XwaylandSockets::lockPath() const {
    return QStringLiteral("/tmp/.X%1-lock").arg(display);
}
