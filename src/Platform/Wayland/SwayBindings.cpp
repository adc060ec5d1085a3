#include "SwayBindings.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QtEndian>

namespace {

// i3's IPC, which sway speaks: a magic, the payload's length and the message type, in the
// machine's byte order, then the payload.
const QByteArray kMagic = QByteArrayLiteral("i3-ipc");
constexpr quint32 kGetConfig = 9;
constexpr qsizetype kHeaderSize = 14;
// A configuration is a few kilobytes; a reply beyond this is not sway's.
constexpr quint32 kLargestReply = 4 * 1024 * 1024;

QByteArray request(quint32 type) {
    QByteArray message = kMagic;
    const quint32 header[2] = {0, type};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    return message;
}

bool readExactly(QLocalSocket& socket, QByteArray& into, qsizetype size,
                 const QDeadlineTimer& deadline) {
    while (into.size() < size) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        into.append(socket.read(size - into.size()));
    }
    return true;
}

} // namespace

std::optional<QString> SwayBindings::toggleBinding(int timeoutMs) {
    const std::optional<QByteArray> reply = loadedConfiguration(timeoutMs);
    if (!reply)
        return std::nullopt;
    return toggleBindingIn(
        QJsonDocument::fromJson(*reply).object().value(QStringLiteral("config")).toString());
}

// A binding line: bindsym or bindcode, its options, the keys, then the command.
std::optional<QString> SwayBindings::toggleBindingIn(const QString& configuration) {
    static const QRegularExpression binding(
        QStringLiteral(
            R"(^\s*bind(?:sym|code)\s+(?:--\S+\s+)*(\S+)\s+exec\s+.*\bmarblequill\s+--toggle\b)"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = binding.match(configuration);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

std::optional<QByteArray> SwayBindings::loadedConfiguration(int timeoutMs) {
    const QString path = qEnvironmentVariable("SWAYSOCK");
    if (path.isEmpty())
        return std::nullopt;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs) || socket.write(request(kGetConfig)) < 0 ||
        !socket.waitForBytesWritten(int(deadline.remainingTime())))
        return std::nullopt;
    QByteArray header;
    if (!readExactly(socket, header, kHeaderSize, deadline) || !header.startsWith(kMagic))
        return std::nullopt;
    const quint32 length = qFromUnaligned<quint32>(header.constData() + kMagic.size());
    QByteArray payload;
    if (length > kLargestReply || !readExactly(socket, payload, qsizetype(length), deadline))
        return std::nullopt;
    return payload;
}
