#pragma once

#include <string>
#include <string_view>

// Chooses and applies the content coding of a compressible response from the client's
// Accept-Encoding: brotli or gzip, or the body as it is.
class ContentEncoder {
public:
    enum class Coding { Identity, Gzip, Brotli };

    // Honours q-values (";q=0" refuses a coding) and "*"; prefers br to gzip at equal weight.
    static Coding negotiate(std::string_view acceptEncoding);
    static std::string encode(const std::string& body, Coding coding);
    // The Content-Encoding token; empty for Identity.
    static std::string_view name(Coding coding);

private:
    static double weightOf(std::string_view acceptEncoding, std::string_view coding);
    static std::string gzip(const std::string& body);
    static std::string brotli(const std::string& body);
};
