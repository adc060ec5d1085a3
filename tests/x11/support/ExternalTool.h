#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A desktop tool (xdotool, xclip, xprop) run to its end while this process's event loop keeps
// running: the tool may need answers from us, such as the clipboard we own.
class ExternalTool {
public:
    struct Run {
        bool finished = false;
        int exitCode = -1;
        QByteArray output;
    };

    static Run run(const QString& program, const QStringList& arguments, int timeoutMs = 10000);
    // The tool's output without the trailing newline; empty when it failed.
    static QByteArray output(const QString& program, const QStringList& arguments);
};
