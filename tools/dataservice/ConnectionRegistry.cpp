#include "ConnectionRegistry.h"

#include <sys/socket.h>

ConnectionRegistry::ConnectionRegistry(size_t perAddressLimit, size_t totalLimit)
    : perAddressLimit_(perAddressLimit)
    , totalLimit_(totalLimit) {}

bool ConnectionRegistry::admit(int socket, const std::string& address) {
    const std::lock_guard lock(mutex_);
    const auto count = countByAddress_.find(address);
    if (count != countByAddress_.end() && count->second >= perAddressLimit_ &&
        !evictLongestWaiting(&address)) {
        return false;
    }
    if (connections_.size() >= totalLimit_ && !evictLongestWaiting(nullptr)) {
        return false;
    }
    connections_[socket] = {address, true, Clock::now()};
    ++countByAddress_[address];
    return true;
}

void ConnectionRegistry::markWaiting(int socket) {
    setWaiting(socket, true);
}

void ConnectionRegistry::markAnswering(int socket) {
    setWaiting(socket, false);
}

void ConnectionRegistry::remove(int socket) {
    const std::lock_guard lock(mutex_);
    const auto connection = connections_.find(socket);
    if (connection != connections_.end()) {
        forget(connection);
    }
}

// The evicted connection's own thread sees its reads end and closes it; it stops counting now.
bool ConnectionRegistry::evictLongestWaiting(const std::string* address) {
    auto longest = connections_.end();
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        const Connection& connection = it->second;
        if (connection.waiting && (!address || connection.address == *address) &&
            (longest == connections_.end() ||
             connection.waitingSince < longest->second.waitingSince)) {
            longest = it;
        }
    }
    if (longest == connections_.end()) {
        return false;
    }
    ::shutdown(longest->first, SHUT_RDWR);
    forget(longest);
    return true;
}

void ConnectionRegistry::forget(Connections::iterator connection) {
    const auto count = countByAddress_.find(connection->second.address);
    if (--count->second == 0) {
        countByAddress_.erase(count);
    }
    connections_.erase(connection);
}

void ConnectionRegistry::setWaiting(int socket, bool waiting) {
    const std::lock_guard lock(mutex_);
    const auto connection = connections_.find(socket);
    if (connection != connections_.end()) {
        connection->second.waiting = waiting;
        connection->second.waitingSince = Clock::now();
    }
}
