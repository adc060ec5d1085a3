#pragma once

#include <QString>

// The running operating system's name and version (the kernel's, on Linux).
struct OSVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    static OSVersion current();
    static QString systemName();
    // Reads the leading "major.minor.patch" of a release text such as "6.1.0-18-amd64".
    static OSVersion parse(const QString& release);

    QString toString() const;
};
