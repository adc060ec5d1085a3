#include "ProcessFigures.h"

#include <QDir>
#include <QFile>

namespace {

// A "Name:   value unit" line of /proc/self/status.
qint64 statusValue(const QByteArray& status, const QByteArray& name) {
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).simplified().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

ProcessFigures ProcessFigures::now() {
    QFile statusFile(QStringLiteral("/proc/self/status"));
    const QByteArray status = statusFile.open(QIODevice::ReadOnly) ? statusFile.readAll() : "";
    ProcessFigures figures;
    figures.residentKiB = statusValue(status, "VmRSS");
    figures.threads = static_cast<int>(statusValue(status, "Threads"));
    // The listing counts the descriptor it reads through: one more in every reading alike.
    // System entries too: a socket's link leads nowhere in the file system.
    figures.fileDescriptors =
        static_cast<int>(QDir(QStringLiteral("/proc/self/fd"))
                             .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                             .size());
    return figures;
}

QString ProcessFigures::toString() const {
    return QStringLiteral("resident %1 KiB, %2 file descriptors, %3 threads")
        .arg(residentKiB)
        .arg(fileDescriptors)
        .arg(threads);
}
