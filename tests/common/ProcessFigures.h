#pragma once

#include <QString>
#include <QtGlobal>

// What this process holds of the system at one moment, read from /proc: resident memory, open
// file descriptors and threads. Leaks of any of them show as growth between two readings.
struct ProcessFigures {
    qint64 residentKiB = -1;
    int fileDescriptors = -1;
    int threads = -1;

    static ProcessFigures now();
    QString toString() const;
};
