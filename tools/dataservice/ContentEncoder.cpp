#include "ContentEncoder.h"

#include "HeaderList.h"

#include <brotli/encode.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The q-value of one "coding;q=0.5" element; 1 when it carries none, 0 when it is malformed.
double qualityOf(std::string_view parameters) {
    const size_t q = parameters.find("q=");
    if (q == std::string_view::npos) {
        return 1.0;
    }
    const std::string_view value = HeaderList::trimmed(parameters.substr(q + 2));
    double quality = 0.0;
    const auto [rest, status] = std::from_chars(value.data(), value.data() + value.size(), quality);
    return status == std::errc() ? std::clamp(quality, 0.0, 1.0) : 0.0;
}

constexpr int kGzipWindowBits = 15 + 16; // zlib's way of asking for a gzip header
constexpr int kBrotliQuality = 9;        // near the best ratio, still milliseconds per manifest

} // namespace

ContentEncoder::Coding ContentEncoder::negotiate(std::string_view acceptEncoding) {
    const double br = weightOf(acceptEncoding, "br");
    const double gzipWeight = weightOf(acceptEncoding, "gzip");
    if (br > 0.0 && br >= gzipWeight) {
        return Coding::Brotli;
    }
    return gzipWeight > 0.0 ? Coding::Gzip : Coding::Identity;
}

std::string ContentEncoder::encode(const std::string& body, Coding coding) {
    switch (coding) {
    case Coding::Gzip:
        return gzip(body);
    case Coding::Brotli:
        return brotli(body);
    case Coding::Identity:
        break;
    }
    return body;
}

std::string_view ContentEncoder::name(Coding coding) {
    switch (coding) {
    case Coding::Gzip:
        return "gzip";
    case Coding::Brotli:
        return "br";
    case Coding::Identity:
        break;
    }
    return {};
}

// The weight the client gives `coding`: its own element if listed, else the "*" element, else 0.
double ContentEncoder::weightOf(std::string_view acceptEncoding, std::string_view coding) {
    double wildcard = 0.0;
    for (const std::string_view element : HeaderList::elements(acceptEncoding)) {
        const size_t semicolon = std::min(element.find(';'), element.size());
        const std::string_view token = HeaderList::trimmed(element.substr(0, semicolon));
        const double quality = qualityOf(element.substr(semicolon));
        if (equalsIgnoringCase(token, coding)) {
            return quality;
        }
        if (token == "*") {
            wildcard = quality;
        }
    }
    return wildcard;
}

std::string ContentEncoder::gzip(const std::string& body) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("gzip: cannot initialise zlib");
    }
    std::string out(deflateBound(&stream, body.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("gzip: compression failed");
    }
    return out;
}

std::string ContentEncoder::brotli(const std::string& body) {
    size_t size = BrotliEncoderMaxCompressedSize(body.size());
    std::string out(size, '\0');
    if (!BrotliEncoderCompress(kBrotliQuality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, body.size(),
                               reinterpret_cast<const uint8_t*>(body.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data()))) {
        throw std::runtime_error("br: compression failed");
    }
    out.resize(size);
    return out;
}
