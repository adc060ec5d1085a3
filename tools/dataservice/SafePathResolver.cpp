#include "SafePathResolver.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

SafePathResolver::SafePathResolver(const fs::path& root)
    : root_(fs::canonical(root)) {}

std::optional<fs::path> SafePathResolver::resolve(std::string_view requestPath) const {
    const auto relative = relativePath(requestPath);
    if (!relative) {
        return std::nullopt;
    }
    std::error_code error;
    const fs::path target = fs::canonical(root_ / *relative, error);
    if (error || !contains(target) || !fs::is_regular_file(target, error)) {
        return std::nullopt;
    }
    return target;
}

// The path below the root, or nothing for paths that name no file or climb out lexically.
std::optional<fs::path> SafePathResolver::relativePath(std::string_view requestPath) {
    if (requestPath.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    fs::path relative;
    size_t start = 0;
    while (start <= requestPath.size()) {
        const size_t end = std::min(requestPath.find('/', start), requestPath.size());
        const std::string_view segment = requestPath.substr(start, end - start);
        if (segment == "..") {
            return std::nullopt;
        }
        if (!segment.empty() && segment != ".") {
            relative /= fs::path(segment);
        }
        start = end + 1;
    }
    if (relative.empty()) {
        return std::nullopt;
    }
    return relative;
}

bool SafePathResolver::contains(const fs::path& canonicalPath) const {
    const auto [rootEnd, pathRest] =
        std::mismatch(root_.begin(), root_.end(), canonicalPath.begin(), canonicalPath.end());
    return rootEnd == root_.end() && pathRest != canonicalPath.end();
}
