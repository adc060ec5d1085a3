#include "ClipboardHistory.h"

#include "ChildProcess.h"
#include "x11/support/ExternalCommand.h"
#include "x11/support/ForeignClipboardOwner.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QTest>

namespace {

ExternalCommand::Result copyq(const QStringList& arguments) {
    return ExternalCommand::run(QStringLiteral("copyq"), arguments, 5000);
}

} // namespace

ClipboardHistory::~ClipboardHistory() {
    if (server.state() == QProcess::NotRunning)
        return;
    copyq({QStringLiteral("exit")});
    if (!ExternalCommand::waitForFinished(server, 3000))
        ChildProcess::stop(server);
}

bool ClipboardHistory::isInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("copyq")).isEmpty();
}

bool ClipboardHistory::start() {
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral("copyq"), QStringList());
    if (!server.waitForStarted(5000))
        return false;
    // The history answers once the server is up; a copy in it shows that its clipboard client
    // runs too. It skips a copy equal to the last one it read, so each try copies anew.
    ForeignClipboardOwner owner;
    const QDeadlineTimer deadline(20000);
    for (int attempt = 0; !deadline.hasExpired() && server.state() != QProcess::NotRunning;
         ++attempt) {
        const QByteArray probe = "clipboard manager ready " + QByteArray::number(attempt);
        if (copyq({QStringLiteral("count")}).succeeded && owner.take("UTF8_STRING", probe) &&
            QTest::qWaitFor([&] { return items().value(0) == QString::fromUtf8(probe); }, 2000))
            return true;
        QTest::qWait(100);
    }
    return false;
}

QStringList ClipboardHistory::items() const {
    const ExternalCommand::Result count = copyq({QStringLiteral("count")});
    QStringList history;
    const int size = count.succeeded ? count.output.trimmed().toInt() : 0;
    for (int row = 0; row < size; ++row)
        history << QString::fromUtf8(copyq({QStringLiteral("read"), QString::number(row)}).output);
    return history;
}
