#include "ServiceOptions.h"

#include <charconv>

std::optional<ServiceOptions> ServiceOptions::parse(int argc, char** argv, std::string& error) {
    ServiceOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) {
            error = flag + " needs a value";
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (flag == "--root") {
            options.root = value;
        } else if (flag == "--host") {
            options.host = value;
        } else if (flag == "--port") {
            const auto port = parsePort(value);
            if (!port) {
                error = "invalid port: " + value;
                return std::nullopt;
            }
            options.port = *port;
        } else {
            error = "unknown option: " + flag;
            return std::nullopt;
        }
    }
    if (options.root.empty()) {
        error = "--root is required";
        return std::nullopt;
    }
    return options;
}

const char* ServiceOptions::usage() {
    return "usage: marblequill-dataservice --root <catalogue folder> [--host <address>] "
           "[--port <n>]\n"
           "  --host  address to listen on (default 127.0.0.1)\n"
           "  --port  port to listen on; 0 picks a free one (default 0)\n";
}

std::optional<int> ServiceOptions::parsePort(const std::string& text) {
    int port = -1;
    const auto* end = text.data() + text.size();
    const auto [rest, status] = std::from_chars(text.data(), end, port);
    if (status != std::errc() || rest != end || port < 0 || port > 65535) {
        return std::nullopt;
    }
    return port;
}
