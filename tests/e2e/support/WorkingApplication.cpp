#include "WorkingApplication.h"

#include "x11/support/ExternalCommand.h"
#include "x11/support/Xdotool.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

WorkingApplication::WorkingApplication(Kind kind) {
    if (kind == Kind::MenuBarApplication)
        window = std::make_unique<ExternalWindow>(
            "menubar", QStringLiteral(MQ_BINARY_DIR "/bin/mq_menu_bar_target"),
            QStringList{"%name"});
    else
        startKWrite();
}

WorkingApplication::~WorkingApplication() {
    if (kwrite.state() == QProcess::NotRunning)
        return;
    kwrite.kill();
    ExternalCommand::waitForFinished(kwrite, 3000);
}

std::optional<QString> WorkingApplication::textTyped() {
    if (window) {
        if (!Xdotool::key({QStringLiteral("Return")}))
            return std::nullopt;
        return waitForPrintedLine();
    }
    if (!Xdotool::key({QStringLiteral("ctrl+s")}))
        return std::nullopt;
    return waitForSavedDocument();
}

// KWrite names its window after the document (and a dash not every tool matches), whatever
// title it is given.
void WorkingApplication::startKWrite() {
    kwrite.start(QStringLiteral("kwrite"), {document()});
    if (!kwrite.waitForStarted(5000))
        return;
    const QString name = QFileInfo(document()).fileName();
    const QString found = Xdotool::waitForWindow(QRegularExpression::escape(name) + ".*");
    if (!found.isEmpty() && Xdotool::activate(found))
        kwriteWindow = found;
}

std::optional<QString> WorkingApplication::waitForPrintedLine() {
    QProcess& process = window->process();
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        if (process.canReadLine() || process.waitForReadyRead(50)) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            // Every line but the typed one says what the menu bar did.
            if (line != QStringLiteral("ready"))
                return line;
        }
    }
    return std::nullopt;
}

std::optional<QString> WorkingApplication::waitForSavedDocument() const {
    QFile saved(document());
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        if (saved.open(QIODevice::ReadOnly))
            return QString::fromUtf8(saved.readAll()).trimmed();
        QTest::qWait(50);
    }
    return std::nullopt;
}
