#pragma once

#include <httplib.h>

#include <array>
#include <chrono>
#include <string>

// httplib's view of one accepted socket. Reads end at a deadline that the owner sets for each
// request, however the bytes trickle in; each write waits at most the write timeout. Bytes read
// ahead (a pipelined request) stay buffered for the next request.
class DeadlineSocketStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    DeadlineSocketStream(socket_t socket, std::chrono::microseconds writeTimeout);

    void setReadDeadline(Clock::time_point deadline);
    bool missedReadDeadline() const { return missedReadDeadline_; }
    // The client's numeric address, empty when the socket has none.
    std::string remoteAddress() const;

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

private:
    bool waitFor(short events, std::chrono::milliseconds timeout) const;

    socket_t socket_;
    std::chrono::microseconds writeTimeout_;
    Clock::time_point readDeadline_;
    mutable bool missedReadDeadline_ = false;
    std::array<char, 4096> buffer_{};
    size_t bufferBegin_ = 0;
    size_t bufferEnd_ = 0;
};
