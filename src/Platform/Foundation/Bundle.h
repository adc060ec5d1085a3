#pragma once

#include <QString>

#include <optional>

// The application's own files. The executable lives in <prefix>/bin and its resources in
// <prefix>/share/marblequill, both in the build tree and once installed.
class Bundle {
public:
    // The resource `<name>.<type>` when such a file exists.
    static std::optional<QString> resourcePath(const QString& name, const QString& type);
    // The folder holding the executable.
    static QString bundlePath();
    static QString resourcesDirectory();
};
