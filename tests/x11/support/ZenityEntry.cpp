#include "ZenityEntry.h"

#include "ExternalCommand.h"

ZenityEntry::ZenityEntry()
    : window("zenity", "zenity", {"--entry", "--title=%name", "--text=Marblequill test"}) {}

std::optional<int> ZenityEntry::majorVersion() {
    static const std::optional<int> major = []() -> std::optional<int> {
        const ExternalCommand::Result version =
            ExternalCommand::run(QStringLiteral("zenity"), {QStringLiteral("--version")});
        bool known = false;
        const int major =
            QString::fromUtf8(version.output).trimmed().section('.', 0, 0).toInt(&known);
        if (!version.succeeded || !known)
            return std::nullopt;
        return major;
    }();
    return major;
}

QString ZenityEntry::windowClass() {
    const std::optional<int> major = majorVersion();
    if (!major)
        return QString();
    return *major >= 4 ? QStringLiteral("zenity") : QStringLiteral("Zenity");
}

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
