#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs the programs that drive the desktop in tests. The event loop keeps running while they
// do, so that this process's own keyboard taps can answer the presses those programs make.
class ExternalCommand {
public:
    struct Result {
        bool succeeded = false;
        QByteArray output;
    };

    static Result run(const QString& program, const QStringList& arguments, int timeoutMs = 10000);
    // Waits for a started process to end, keeping the event loop running.
    static bool waitForFinished(QProcess& process, int timeoutMs);
};
