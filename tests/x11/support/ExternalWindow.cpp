#include "ExternalWindow.h"

#include "ExternalCommand.h"
#include "Xdotool.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcessEnvironment>

namespace {

QString uniqueName(const QString& kind) {
    static int count = 0;
    return QStringLiteral("mq-%1-%2-%3")
        .arg(kind)
        .arg(QCoreApplication::applicationPid())
        .arg(++count);
}

} // namespace

ExternalWindow::ExternalWindow(const QString& kind, const QString& programName,
                               const QStringList& arguments) {
    const QString name = uniqueName(kind);
    QStringList resolved;
    for (const QString& argument : arguments)
        resolved << QString(argument).replace("%name", name);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // GTK programs: no accessibility bus on a test display.
    environment.insert("NO_AT_BRIDGE", "1");
    environment.insert("GDK_BACKEND", "x11");
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(programName, resolved);
    if (!program.waitForStarted(5000))
        return;
    // xdotool's search ends on an X error when a window it walks past goes away meanwhile (an
    // earlier target closing, a toolkit's short-lived windows): look again rather than give up.
    const QDeadlineTimer deadline(20000);
    do {
        id = Xdotool::waitForWindow(name);
        if (!id.isEmpty() && activate())
            return;
    } while (!deadline.hasExpired() && program.state() != QProcess::NotRunning);
    id.clear();
}

ExternalWindow::~ExternalWindow() {
    if (program.state() == QProcess::NotRunning)
        return;
    program.kill();
    ExternalCommand::waitForFinished(program, 3000);
}

bool ExternalWindow::activate() const {
    return Xdotool::activate(id);
}
