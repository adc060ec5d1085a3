#pragma once

#include "ContentEncoder.h"
#include "GuardedServer.h"
#include "SafePathResolver.h"

#include <filesystem>
#include <string>
#include <system_error>

// Serves the files of one catalogue folder read-only: GET and HEAD, validators for conditional
// requests, caching headers, a compressed manifest and single byte ranges. One line per request
// on stdout.
class CatalogServer {
public:
    explicit CatalogServer(const std::filesystem::path& root);

    // Binds `host`:`port` (0 picks a free port) and returns the bound port, or -1 with `error`
    // set (EADDRINUSE when another program listens there).
    int bind(const std::string& host, int port, std::error_code& error);
    // Serves until the process ends; false when it could not.
    bool listen();

private:
    struct FileType {
        std::string contentType;
        std::string cacheControl;
        bool compressible;
    };

    static void refuse(const httplib::Request& request, httplib::Response& response);
    static httplib::Server::HandlerResponse refuseUnroutable(const httplib::Request& request,
                                                             httplib::Response& response);
    void serveFile(const httplib::Request& request, httplib::Response& response) const;
    static void serveContent(const httplib::Request& request, const std::string& tag,
                             std::string content, const std::string& contentType,
                             httplib::Response& response);
    static FileType typeOf(const std::filesystem::path& file);
    static std::string entityTag(const std::string& body, ContentEncoder::Coding coding);
    static bool matchesAny(const std::string& ifNoneMatch, const std::string& tag);
    static void logRequest(const httplib::Request& request, const httplib::Response& response);

    SafePathResolver resolver_;
    GuardedServer server_;
};
