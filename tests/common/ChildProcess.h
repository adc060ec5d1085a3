#pragma once

class QProcess;

// Ending the programs a test started.
class ChildProcess {
public:
    // Asks `process` to end and kills it when it has not within `graceMs`; returns once it is
    // gone. Does nothing when it is not running.
    static void stop(QProcess& process, int graceMs = 3000);
};
