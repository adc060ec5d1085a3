#pragma once

#include <QString>
#include <QtGlobal>

// What a process holds of the system at one moment, read from /proc: resident memory, open
// file descriptors and threads. Leaks of any of them show as growth between two readings.
struct ProcessFigures {
    qint64 residentKiB = -1;
    int fileDescriptors = -1;
    int threads = -1;

    // This process when `pid` is 0.
    static ProcessFigures of(qint64 pid = 0);
    QString toString() const;
};
