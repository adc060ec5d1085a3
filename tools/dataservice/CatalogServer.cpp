#include "CatalogServer.h"

#include "ByteRanges.h"
#include "HeaderList.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAllowedMethods = "GET, HEAD";

std::optional<std::string> readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string body{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return std::nullopt;
    }
    return body;
}

// 64-bit FNV-1a: stable across runs, so validators survive a restart of the service.
uint64_t contentHash(const std::string& body) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char byte : body) {
        hash = (hash ^ byte) * 0x100000001b3ULL;
    }
    return hash;
}

// The request target as sent, with anything unprintable escaped so that one request is one line.
std::string printable(std::string_view text) {
    std::string out;
    for (const unsigned char c : text) {
        if (c > 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

} // namespace

CatalogServer::CatalogServer(const fs::path& root)
    : resolver_(root) {
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        serveFile(request, response);
    });
    // Handlers for the methods that may carry a body run after httplib has read it, which keeps
    // the connection usable; methods without a handler of their own are refused before routing.
    server_.Post(".*", refuse);
    server_.Put(".*", refuse);
    server_.Patch(".*", refuse);
    server_.Delete(".*", refuse);
    server_.Options(".*", refuse);
    server_.set_pre_routing_handler(refuseUnroutable);
    server_.set_logger(logRequest);
}

int CatalogServer::bind(const std::string& host, int port, std::error_code& error) {
    return server_.bind(host, port, error);
}

bool CatalogServer::listen() {
    return server_.listen_after_bind();
}

void CatalogServer::refuse(const httplib::Request&, httplib::Response& response) {
    response.status = 405;
    response.set_header("Allow", std::string(kAllowedMethods));
}

httplib::Server::HandlerResponse CatalogServer::refuseUnroutable(const httplib::Request& request,
                                                                 httplib::Response& response) {
    static const std::set<std::string, std::less<>> routable = {"GET",   "HEAD",   "POST",   "PUT",
                                                                "PATCH", "DELETE", "OPTIONS"};
    if (routable.count(request.method)) {
        return httplib::Server::HandlerResponse::Unhandled;
    }
    refuse(request, response);
    return httplib::Server::HandlerResponse::Handled;
}

void CatalogServer::serveFile(const httplib::Request& request, httplib::Response& response) const {
    const auto file = resolver_.resolve(request.path);
    const auto body = file ? readFile(*file) : std::nullopt;
    if (!body) {
        response.status = 404;
        return;
    }
    const FileType type = typeOf(*file);
    const auto coding = type.compressible && !body->empty()
                            ? ContentEncoder::negotiate(request.get_header_value("Accept-Encoding"))
                            : ContentEncoder::Coding::Identity;
    const std::string tag = entityTag(*body, coding);
    response.set_header("ETag", tag);
    response.set_header("Cache-Control", type.cacheControl);
    response.set_header("X-Content-Type-Options", "nosniff");
    if (type.compressible) {
        response.set_header("Vary", "Accept-Encoding");
    }
    if (matchesAny(request.get_header_value("If-None-Match"), tag)) {
        response.status = 304;
        return;
    }
    if (coding != ContentEncoder::Coding::Identity) {
        response.set_header("Content-Encoding", std::string(ContentEncoder::name(coding)));
    }
    serveContent(request, tag, ContentEncoder::encode(*body, coding), type.contentType, response);
}

// Ranges count in the bytes sent, compressed or not. An If-Range naming another tag (or a date:
// we send no Last-Modified) asks for the whole of the file that changed.
void CatalogServer::serveContent(const httplib::Request& request, const std::string& tag,
                                 std::string content, const std::string& contentType,
                                 httplib::Response& response) {
    response.set_header("Accept-Ranges", "bytes");
    const bool rangeStillValid =
        !request.has_header("If-Range") || request.get_header_value("If-Range") == tag;
    const auto selection =
        request.has_header("Range") && rangeStillValid
            ? ByteRanges::select(request.get_header_value("Range"), content.size())
            : ByteRanges::Selection{};
    const std::string total = std::to_string(content.size());
    switch (selection.answer) {
    case ByteRanges::Answer::Unsatisfiable:
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + total);
        return;
    case ByteRanges::Answer::Part:
        response.status = 206;
        response.set_header("Content-Range",
                            "bytes " + std::to_string(selection.offset) + "-" +
                                std::to_string(selection.offset + selection.length - 1) + "/" +
                                total);
        content = content.substr(selection.offset, selection.length);
        break;
    case ByteRanges::Answer::Whole:
        break;
    }
    response.set_content(content, contentType.c_str());
}

// Images never change under a name once published; everything else is revalidated each time.
CatalogServer::FileType CatalogServer::typeOf(const fs::path& file) {
    const std::string extension = file.extension().string();
    if (extension == ".png") {
        return {"image/png", "public, max-age=3600", false};
    }
    if (extension == ".json") {
        return {"application/json; charset=utf-8", "no-cache", true};
    }
    if (extension == ".xml") {
        return {"application/xml; charset=utf-8", "no-cache", true};
    }
    return {"application/octet-stream", "no-cache", false};
}

// Each coding is its own representation, so it carries its own tag.
std::string CatalogServer::entityTag(const std::string& body, ContentEncoder::Coding coding) {
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(contentHash(body)));
    const std::string_view suffix = ContentEncoder::name(coding);
    return "\"" + std::string(hash) + (suffix.empty() ? "" : "-") + std::string(suffix) + "\"";
}

// If-None-Match compares weakly: "W/" prefixes do not matter, "*" matches any file.
bool CatalogServer::matchesAny(const std::string& ifNoneMatch, const std::string& tag) {
    for (std::string_view candidate : HeaderList::elements(ifNoneMatch)) {
        if (candidate.substr(0, 2) == "W/") {
            candidate.remove_prefix(2);
        }
        if (candidate == "*" || candidate == tag) {
            return true;
        }
    }
    return false;
}

void CatalogServer::logRequest(const httplib::Request& request, const httplib::Response& response) {
    const std::string line = printable(request.method) + " " + printable(request.target) + " " +
                             std::to_string(response.status) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}
