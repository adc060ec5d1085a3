#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// Maps a decoded request path onto a regular file inside one folder. Anything that would leave
// the folder — ".." segments, symbolic links pointing elsewhere — resolves to nothing.
class SafePathResolver {
public:
    // `root` must name an existing folder; it is canonicalised once here.
    explicit SafePathResolver(const std::filesystem::path& root);

    std::optional<std::filesystem::path> resolve(std::string_view requestPath) const;

private:
    static std::optional<std::filesystem::path> relativePath(std::string_view requestPath);
    bool contains(const std::filesystem::path& canonicalPath) const;

    std::filesystem::path root_;
};
