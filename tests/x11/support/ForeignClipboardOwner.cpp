#include "ForeignClipboardOwner.h"

#include "ExternalCommand.h"

#include <QDeadlineTimer>
#include <QTest>

namespace {

ExternalCommand::Result readClipboard(const QStringList& extraArguments) {
    return ExternalCommand::run(QStringLiteral("xclip"),
                                QStringList{QStringLiteral("-selection"),
                                            QStringLiteral("clipboard"), QStringLiteral("-o")} +
                                    extraArguments);
}

} // namespace

ForeignClipboardOwner::~ForeignClipboardOwner() {
    if (ownsClipboard()) {
        process.kill();
        process.waitForFinished();
    }
}

bool ForeignClipboardOwner::take(const QString& type, const QByteArray& data) {
    process.start(QStringLiteral("xclip"),
                  {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                   type, QStringLiteral("-quiet"), QStringLiteral("-i")});
    if (!process.waitForStarted())
        return false;
    process.write(data);
    process.closeWriteChannel();
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (targets().contains(type.toUtf8()))
            return true;
        QTest::qWait(20);
    }
    return false;
}

std::optional<QByteArray> ForeignClipboardOwner::readText() {
    const ExternalCommand::Result read = readClipboard({});
    if (!read.succeeded)
        return std::nullopt;
    return read.output;
}

QList<QByteArray> ForeignClipboardOwner::targets() {
    return readClipboard({QStringLiteral("-t"), QStringLiteral("TARGETS")}).output.split('\n');
}
