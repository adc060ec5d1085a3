#pragma once

#include <optional>
#include <string>

// The data service's command line: --root <folder> [--host <address>] [--port <n>].
class ServiceOptions {
public:
    std::string root;
    std::string host = "127.0.0.1";
    int port = 0; // 0: the system picks a free port

    // Fills `error` and returns nothing when the arguments are unusable.
    static std::optional<ServiceOptions> parse(int argc, char** argv, std::string& error);
    static const char* usage();

private:
    static std::optional<int> parsePort(const std::string& text);
};
