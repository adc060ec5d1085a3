#include "ExternalTool.h"

#include <QProcess>
#include <QSignalSpy>

ExternalTool::Run ExternalTool::run(const QString& program, const QStringList& arguments,
                                    int timeoutMs) {
    QProcess process;
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(program, arguments);
    Run result;
    result.finished = finished.wait(timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    return result;
}

QByteArray ExternalTool::output(const QString& program, const QStringList& arguments) {
    const Run result = run(program, arguments);
    if (!result.finished || result.exitCode != 0)
        return {};
    return result.output.endsWith('\n') ? result.output.chopped(1) : result.output;
}
