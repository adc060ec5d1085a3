#include "DeadlineSocketStream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

using SocketNameFunction = int (*)(int, sockaddr*, socklen_t*);

void numericName(socket_t socket, SocketNameFunction which, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (which(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
        ip.clear();
        port = -1;
        return;
    }
    ip = host;
    port = std::atoi(service);
}

} // namespace

DeadlineSocketStream::DeadlineSocketStream(socket_t socket, std::chrono::microseconds writeTimeout)
    : socket_(socket)
    , writeTimeout_(writeTimeout)
    , readDeadline_(Clock::now()) {}

void DeadlineSocketStream::setReadDeadline(Clock::time_point deadline) {
    readDeadline_ = deadline;
    missedReadDeadline_ = false;
}

std::string DeadlineSocketStream::remoteAddress() const {
    std::string ip;
    int port = -1;
    get_remote_ip_and_port(ip, port);
    return ip;
}

bool DeadlineSocketStream::is_readable() const {
    if (bufferBegin_ < bufferEnd_) {
        return true;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(readDeadline_ - Clock::now());
    if (left.count() > 0 && waitFor(POLLIN, left)) {
        return true;
    }
    missedReadDeadline_ = Clock::now() >= readDeadline_;
    return false;
}

bool DeadlineSocketStream::is_writable() const {
    return waitFor(POLLOUT, std::chrono::ceil<std::chrono::milliseconds>(writeTimeout_));
}

ssize_t DeadlineSocketStream::read(char* ptr, size_t size) {
    if (bufferBegin_ == bufferEnd_) {
        if (!is_readable()) {
            return -1;
        }
        ssize_t received;
        do {
            received = ::recv(socket_, buffer_.data(), buffer_.size(), 0);
        } while (received < 0 && errno == EINTR);
        if (received <= 0) {
            return received;
        }
        bufferBegin_ = 0;
        bufferEnd_ = static_cast<size_t>(received);
    }
    const size_t count = std::min(size, bufferEnd_ - bufferBegin_);
    std::memcpy(ptr, buffer_.data() + bufferBegin_, count);
    bufferBegin_ += count;
    return static_cast<ssize_t>(count);
}

ssize_t DeadlineSocketStream::write(const char* ptr, size_t size) {
    if (!is_writable()) {
        return -1;
    }
    ssize_t sent;
    do {
        sent = ::send(socket_, ptr, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

void DeadlineSocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    numericName(socket_, ::getpeername, ip, port);
}

void DeadlineSocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
    numericName(socket_, ::getsockname, ip, port);
}

bool DeadlineSocketStream::waitFor(short events, std::chrono::milliseconds timeout) const {
    pollfd descriptor{socket_, events, 0};
    const auto until = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        const int ready = ::poll(&descriptor, 1, static_cast<int>(std::max<long>(left.count(), 0)));
        if (ready >= 0 || errno != EINTR) {
            return ready > 0;
        }
    }
}
