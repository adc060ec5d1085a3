#include "ZenityEntry.h"

#include "ExternalCommand.h"

ZenityEntry::ZenityEntry()
    : window("zenity", "zenity", {"--entry", "--title=%name", "--text=Marblequill test"}) {}

bool ZenityEntry::isRunning() {
    return window.process().state() != QProcess::NotRunning;
}

std::optional<QString> ZenityEntry::waitForOutput(int timeoutMs) {
    QProcess& process = window.process();
    if (!ExternalCommand::waitForFinished(process, timeoutMs) || process.exitCode() != 0)
        return std::nullopt;
    QString output = QString::fromUtf8(process.readAllStandardOutput());
    if (output.endsWith('\n'))
        output.chop(1);
    return output;
}
