// marblequill-dataservice: serves a catalogue folder (manifest.json + emojis/*.png) over HTTP.

#include "CatalogServer.h"
#include "ServiceOptions.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace {

bool wantsHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return true;
        }
    }
    return false;
}

std::string urlHost(const std::string& host) {
    return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

std::string bindFailureReason(const std::error_code& error) {
    if (!error) {
        return {};
    }
    const std::string reason = ": " + error.message();
    if (error == std::errc::address_in_use) {
        return reason + " (another data service, or another program, listens there; stop it or "
                        "choose another --port)";
    }
    return reason;
}

} // namespace

int main(int argc, char** argv) {
    if (wantsHelp(argc, argv)) {
        std::cout << ServiceOptions::usage();
        return 0;
    }
    std::string error;
    const auto options = ServiceOptions::parse(argc, argv, error);
    if (!options) {
        std::cerr << "marblequill-dataservice: " << error << "\n" << ServiceOptions::usage();
        return 2;
    }
    std::error_code fsError;
    if (!std::filesystem::is_directory(options->root, fsError)) {
        std::cerr << "marblequill-dataservice: not a folder: " << options->root << "\n";
        return 2;
    }
    CatalogServer server(options->root);
    std::error_code bindError;
    const int port = server.bind(options->host, options->port, bindError);
    if (port < 0) {
        std::cerr << "marblequill-dataservice: cannot listen on " << urlHost(options->host) << ":"
                  << options->port << bindFailureReason(bindError) << "\n";
        return 1;
    }
    std::printf("Listening on http://%s:%d\n", urlHost(options->host).c_str(), port);
    std::fflush(stdout);
    return server.listen() ? 0 : 1;
}
