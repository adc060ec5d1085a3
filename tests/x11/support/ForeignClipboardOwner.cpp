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
    return waitUntilOffered(type.toUtf8());
}

bool ForeignClipboardOwner::takeAsQtApplication(const QString& text,
                                                const QMap<QString, QByteArray>& extraTypes) {
    QStringList arguments{text};
    for (auto it = extraTypes.begin(); it != extraTypes.end(); ++it)
        arguments << it.key() + '=' + QString::fromUtf8(it.value());
    process.start(QStringLiteral(MQ_BINARY_DIR "/bin/mq_clipboard_holder"), arguments);
    return process.waitForStarted() &&
           waitUntilOffered(extraTypes.isEmpty() ? QByteArray("UTF8_STRING")
                                                 : extraTypes.lastKey().toUtf8());
}

bool ForeignClipboardOwner::waitUntilOffered(const QByteArray& target) {
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (targets().contains(target))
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
    const ExternalCommand::Result read =
        readClipboard({QStringLiteral("-t"), QStringLiteral("TARGETS")});
    if (!read.succeeded)
        return {};
    QList<QByteArray> names = read.output.split('\n');
    names.removeAll(QByteArray());
    return names;
}

ForeignClipboardOwner::Offer ForeignClipboardOwner::offer() {
    static const QList<QByteArray> descriptive{"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS"};
    Offer offer;
    offer.targets = targets();
    for (const QByteArray& target : offer.targets) {
        if (descriptive.contains(target))
            continue;
        const ExternalCommand::Result read =
            readClipboard({QStringLiteral("-t"), QString::fromLatin1(target)});
        offer.data.insert(target, read.succeeded ? read.output : QByteArray("(refused)"));
    }
    return offer;
}
