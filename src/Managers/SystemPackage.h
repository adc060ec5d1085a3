#pragma once

#include <QString>

// Whether a copy was installed by the system's package manager, which then brings its updates:
// packaged programs live in /usr; a copy of the user's own lives anywhere else (/usr/local, /opt,
// a home folder, a mounted AppImage).
class SystemPackage {
public:
    static bool installed(const QString& executablePath);
    static bool installedThisProcess();
};
