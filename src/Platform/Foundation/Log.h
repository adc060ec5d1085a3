#pragma once

#include <QString>

// The process's log: one plain line per event on standard output, flushed at once so that a
// reader of the stream (a test, a terminal) sees each line as it happens.
class Log {
public:
    static void line(const QString& text);
};
