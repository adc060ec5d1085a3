#include "TypingTarget.h"

#include "ExternalCommand.h"
#include "Xdotool.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

namespace {

// Raw mode: no line editing, no echo, no signals, bytes passed on at once.
QString catInto(const QString& file) {
    return QStringLiteral("stty raw -echo; exec cat > '%1'").arg(file);
}

} // namespace

TypingTarget::TypingTarget(Kind kind)
    : kind(kind)
    , outputFile(folder.filePath(QStringLiteral("typed"))) {
    switch (kind) {
    case Kind::Zenity:
        window = std::make_unique<ExternalWindow>(
            "zenity", "zenity", QStringList{"--entry", "--title=%name", "--text=Marblequill test"});
        break;
    case Kind::QtLineEdit:
        window = std::make_unique<ExternalWindow>(
            "lineedit", QStringLiteral(MQ_BINARY_DIR "/bin/mq_line_edit_target"),
            QStringList{"%name"});
        break;
    case Kind::XTerm:
        window = std::make_unique<ExternalWindow>(
            "xterm", "xterm",
            QStringList{"-u8", "-T", "%name", "-e", "sh", "-c", catInto(outputFile)});
        break;
    case Kind::LXTerminal:
        window =
            std::make_unique<ExternalWindow>("lxterminal", "lxterminal",
                                             QStringList{"--no-remote", "-t", "%name", "-e",
                                                         "sh -c \"" + catInto(outputFile) + "\""});
        break;
    }
}

TypingTarget::~TypingTarget() = default;

QString TypingTarget::nameOf(Kind kind) {
    switch (kind) {
    case Kind::Zenity:
        return QStringLiteral("zenity");
    case Kind::QtLineEdit:
        return QStringLiteral("Qt line edit");
    case Kind::XTerm:
        return QStringLiteral("xterm");
    case Kind::LXTerminal:
        return QStringLiteral("LXTerminal");
    }
    return {};
}

std::optional<QString> TypingTarget::received(const QString& expected) {
    if (kind == Kind::XTerm || kind == Kind::LXTerminal)
        return readFile(expected);
    if (!Xdotool::key({QStringLiteral("Return")}))
        return std::nullopt;
    return readLine();
}

std::optional<QString> TypingTarget::readLine() {
    QProcess& process = window->process();
    const QDeadlineTimer deadline(5000);
    while (!process.canReadLine() && process.state() != QProcess::NotRunning &&
           !deadline.hasExpired())
        QTest::qWait(20);
    QByteArray line = process.canReadLine() ? process.readLine() : process.readAllStandardOutput();
    if (!line.endsWith('\n'))
        return std::nullopt;
    line.chop(1);
    return QString::fromUtf8(line);
}

std::optional<QString> TypingTarget::readFile(const QString& expected) const {
    const qsizetype size = expected.toUtf8().size();
    const auto contents = [this] {
        QFile file(outputFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QDeadlineTimer deadline(5000);
    while (contents().size() < size && !deadline.hasExpired())
        QTest::qWait(20);
    // Anything more than expected would come right behind.
    QTest::qWait(100);
    return QString::fromUtf8(contents());
}
