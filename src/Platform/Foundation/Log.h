#pragma once

#include <QString>

#include <functional>

// The process's log: one plain line per event on standard output, flushed at once so that a
// reader of the stream (a test, a terminal) sees each line as it happens. Lines carry values from
// outside (arguments handed over by another start, names from the catalogue): controls, line
// and paragraph separators and bidi controls are written as visible escapes ("\n", "\x1b",
// "\u{202e}"), so that no value can forge a line or disguise one.
class Log {
public:
    using Sink = std::function<void(const QString&)>;

    static void line(const QString& text);
    // Sends the lines to `sink` instead of standard output (tests read them there); an empty
    // sink restores standard output.
    static void setSink(Sink sink);
};
