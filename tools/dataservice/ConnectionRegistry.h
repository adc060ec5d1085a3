#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

// The open connections of a server, by client address. It caps their number per address and in
// all; a new connection over a cap takes the place of the one that has waited longest for its
// next request, so that clients trickling (or never sending) a request cannot lock out anyone,
// including a client at their own address. Thread-safe.
class ConnectionRegistry {
public:
    ConnectionRegistry(size_t perAddressLimit, size_t totalLimit);

    // Registers `socket` as waiting for a request, first shutting down the longest-waiting
    // connection when a cap is reached; false (nothing registered) when no connection waits.
    bool admit(int socket, const std::string& address);
    void markWaiting(int socket);
    void markAnswering(int socket);
    // Must be called before `socket` is closed, so that its number is never taken for another's.
    void remove(int socket);

private:
    using Clock = std::chrono::steady_clock;
    struct Connection {
        std::string address;
        bool waiting = true;
        Clock::time_point waitingSince;
    };
    using Connections = std::map<int, Connection>;

    // Shuts down the longest-waiting connection (of `address`, or of any when it is null).
    bool evictLongestWaiting(const std::string* address);
    void forget(Connections::iterator connection);
    void setWaiting(int socket, bool waiting);

    const size_t perAddressLimit_;
    const size_t totalLimit_;
    std::mutex mutex_;
    Connections connections_;
    std::map<std::string, size_t, std::less<>> countByAddress_;
};
