#include "GuardedServer.h"

#include "DeadlineSocketStream.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace {

// One worker more than connections admitted, so that a new connection always finds a worker to
// admit it (and make room for it).
constexpr size_t kWorkers = GuardedServer::kConnections + 1;

} // namespace

GuardedServer::GuardedServer()
    : registry_(kConnectionsPerAddress, kConnections) {
    new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    set_socket_options(bindExclusively);
    // Announced in the Keep-Alive header: an idle connection waits for its next request as long
    // as a new one waits for its first.
    set_keep_alive_timeout(kRequestDeadline.count());
}

int GuardedServer::bind(const std::string& host, int port, std::error_code& error) {
    errno = 0;
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    // httplib reports only failure; errno still holds what bind() or getaddrinfo() left.
    error = bound < 0 ? std::error_code(errno, std::generic_category()) : std::error_code();
    // httplib listens with a backlog of 5: connections beyond it, as in a burst while the
    // acceptor waits for the processor, are dropped and their clients retry a second later.
    // Listening again only enlarges the queue.
    if (bound >= 0) {
        ::listen(svr_sock_, SOMAXCONN);
    }
    return bound;
}

bool GuardedServer::process_and_close_socket(socket_t socket) {
    DeadlineSocketStream stream(socket, std::chrono::seconds(write_timeout_sec_) +
                                            std::chrono::microseconds(write_timeout_usec_));
    const bool admitted = registry_.admit(socket, stream.remoteAddress());
    if (admitted) {
        serveRequests(stream);
        registry_.remove(socket);
    } else {
        refuse(socket);
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    return admitted;
}

// httplib 0.11 (Debian 12) reads both ends' addresses from the stream; later versions (0.18 on
// Debian 13) are handed them.
template <typename Self>
bool GuardedServer::processRequest(Self& server, DeadlineSocketStream& stream, bool lastRequest,
                                   bool& clientClosed,
                                   const std::function<void(httplib::Request&)>& requestRead) {
    if constexpr (requires {
                      server.process_request(stream, lastRequest, clientClosed, requestRead);
                  }) {
        return server.process_request(stream, lastRequest, clientClosed, requestRead);
    } else {
        std::string remoteAddress;
        std::string localAddress;
        int remotePort = -1;
        int localPort = -1;
        stream.get_remote_ip_and_port(remoteAddress, remotePort);
        stream.get_local_ip_and_port(localAddress, localPort);
        return server.process_request(stream, remoteAddress, remotePort, localAddress, localPort,
                                      lastRequest, clientClosed, requestRead);
    }
}

void GuardedServer::serveRequests(DeadlineSocketStream& stream) {
    const socket_t socket = stream.socket();
    const auto requestRead = [this, socket](httplib::Request& request) {
        registry_.markAnswering(socket);
        request.ranges.clear();
    };
    for (size_t served = 0; served < keep_alive_max_count_ && svr_sock_ != INVALID_SOCKET;
         ++served) {
        registry_.markWaiting(socket);
        stream.setReadDeadline(DeadlineSocketStream::Clock::now() + kRequestDeadline);
        bool clientClosed = false;
        const bool lastRequest = served + 1 == keep_alive_max_count_;
        if (!processRequest(*this, stream, lastRequest, clientClosed, requestRead) ||
            clientClosed || stream.missedReadDeadline()) {
            return;
        }
    }
}

// SO_REUSEADDR lets a restarted service bind while its old connections linger in TIME_WAIT.
// httplib's default adds SO_REUSEPORT, with which a second service on the port starts too and the
// kernel shares the connections between the two.
void GuardedServer::bindExclusively(socket_t socket) {
    const int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// Every connection of this address (or of all) is busy answering: no room for another now.
void GuardedServer::refuse(socket_t socket) {
    constexpr std::string_view response = "HTTP/1.1 503 Service Unavailable\r\n"
                                          "Retry-After: 1\r\nContent-Length: 0\r\n"
                                          "Connection: close\r\n\r\n";
    ::send(socket, response.data(), response.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}
