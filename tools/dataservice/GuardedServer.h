#pragma once

#include "ConnectionRegistry.h"

#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>
#include <system_error>

class DeadlineSocketStream;

// httplib's server made safe to leave running for every local program: the port is bound
// exclusively, each request must arrive whole within a deadline (a per-read timeout would
// restart with every byte a client trickles), and the connections of one client address and of
// all are capped below the number of worker threads, so that slow clients never hold every
// worker. A burst of connections waits to be accepted rather than being dropped. Range headers are
// left to the handlers: httplib would serve every range asked for, however many overlap.
class GuardedServer : public httplib::Server {
public:
    static constexpr std::chrono::seconds kRequestDeadline{2};
    static constexpr size_t kConnectionsPerAddress = 16;
    static constexpr size_t kConnections = 64;

    GuardedServer();

    // Binds `host`:`port` (0 picks a free port) and returns the bound port, or -1 with `error`
    // set (EADDRINUSE when another program listens there).
    int bind(const std::string& host, int port, std::error_code& error);

private:
    bool process_and_close_socket(socket_t socket) override;
    void serveRequests(DeadlineSocketStream& stream);
    template <typename Self>
    static bool processRequest(Self& server, DeadlineSocketStream& stream, bool lastRequest,
                               bool& clientClosed,
                               const std::function<void(httplib::Request&)>& requestRead);
    static void bindExclusively(socket_t socket);
    static void refuse(socket_t socket);

    ConnectionRegistry registry_;
};
