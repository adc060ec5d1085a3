#include "ProcessFigures.h"

#include <QDir>
#include <QFile>

namespace {

QString procPath(qint64 pid) {
    return pid == 0 ? QStringLiteral("/proc/self") : QStringLiteral("/proc/%1").arg(pid);
}

// A "Name:   value unit" line of /proc/<pid>/status.
qint64 statusValue(const QByteArray& status, const QByteArray& name) {
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).simplified().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

ProcessFigures ProcessFigures::of(qint64 pid) {
    QFile statusFile(procPath(pid) + QStringLiteral("/status"));
    const QByteArray status = statusFile.open(QIODevice::ReadOnly) ? statusFile.readAll() : "";
    ProcessFigures figures;
    figures.residentKiB = statusValue(status, "VmRSS");
    figures.threads = static_cast<int>(statusValue(status, "Threads"));
    // Read for this process, the listing counts the descriptor it reads through: one more in
    // every reading alike.
    const QDir descriptors(procPath(pid) + QStringLiteral("/fd"));
    if (descriptors.exists())
        figures.fileDescriptors = static_cast<int>(
            descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
    return figures;
}

QString ProcessFigures::toString() const {
    return QStringLiteral("resident %1 KiB, %2 file descriptors, %3 threads")
        .arg(residentKiB)
        .arg(fileDescriptors)
        .arg(threads);
}
