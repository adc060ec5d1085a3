#include "X11DisplayLossExit.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QtMessageHandler previousHandler = nullptr;

// The local socket of the X server named by $DISPLAY (":<n>", ":<n>.<screen>", "unix:<n>"), as
// the X server listens on it: in the abstract namespace and as a file. A server on another host
// has none; the crash guard below is then not installed.
struct LocalServerSocket {
    sockaddr_un address{};
    socklen_t abstractLength = 0;
    socklen_t fileLength = 0;
};
LocalServerSocket serverSocket;

bool findLocalServerSocket() {
    const char* display = std::getenv("DISPLAY");
    if (!display)
        return false;
    const char* colon = std::strrchr(display, ':');
    const std::ptrdiff_t hostLength = colon ? colon - display : -1;
    if (hostLength < 0 || (hostLength > 0 && std::strncmp(display, "unix", 4) != 0))
        return false;
    const int number = std::atoi(colon + 1);
    char path[64];
    const int length = std::snprintf(path, sizeof path, "/tmp/.X11-unix/X%d", number);
    serverSocket.address.sun_family = AF_UNIX;
    std::memcpy(serverSocket.address.sun_path + 1, path, static_cast<size_t>(length));
    serverSocket.abstractLength =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    serverSocket.fileLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
    return true;
}

// Async-signal-safe: socket, connect and close only.
bool serverAnswers() {
    sockaddr_un address = serverSocket.address;
    for (const bool abstract : {true, false}) {
        if (!abstract)
            std::memmove(address.sun_path, address.sun_path + 1, sizeof address.sun_path - 1);
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (socket < 0)
            return true;
        const socklen_t length = abstract ? serverSocket.abstractLength : serverSocket.fileLength;
        const bool answered =
            ::connect(socket, reinterpret_cast<const sockaddr*>(&address), length) == 0;
        ::close(socket);
        if (answered)
            return true;
    }
    return false;
}

// While Qt's xcb platform connects it reads replies it never checks, and crashes on the missing
// ones when the X server goes at that moment. A crash during start-up with the server gone ends
// the process as a lost display does; any other crash goes on as one.
void endIfServerWentWhileConnecting(int signal) {
    if (!serverAnswers()) {
        static const char message[] = "The X server went away while Qt was connecting to it\n";
        [[maybe_unused]] const ssize_t written =
            ::write(STDERR_FILENO, message, sizeof message - 1);
        std::_Exit(1);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Once the event loop runs, Qt reports a lost server itself.
void startedUp() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { std::signal(SIGSEGV, SIG_DFL); }, Qt::QueuedConnection);
}

// Qt's own texts: "The X11 connection broke (error <n>). Did the X11 server die?" and "The X11
// connection broke: <reason> (code <n>)" when the connection breaks, and the fatal
// "This application failed to start because no Qt platform plugin could be initialized. ..."
// when the platform (the X server, for xcb) cannot be reached at start-up.
bool announcesLostDisplay(QtMsgType type, const QString& message) {
    if (type == QtWarningMsg || type == QtCriticalMsg)
        return message.startsWith(QLatin1String("The X11 connection broke"));
    if (type == QtFatalMsg)
        return message.contains(QLatin1String("no Qt platform plugin could be initialized"));
    return false;
}

void endOnLostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (previousHandler)
        previousHandler(type, context, message);
    if (!announcesLostDisplay(type, message))
        return;
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace

void X11DisplayLossExit::install() {
    previousHandler = qInstallMessageHandler(endOnLostDisplay);
    if (findLocalServerSocket()) {
        std::signal(SIGSEGV, endIfServerWentWhileConnecting);
        qAddPreRoutine(startedUp);
    }
}
