#include "EditorTarget.h"

#include "ExternalCommand.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString emacsClient = QStringLiteral("emacsclient");

QString programOf(EditorTarget::Kind kind) {
    return kind == EditorTarget::Kind::Emacs ? QStringLiteral("emacs") : QStringLiteral("gvim");
}

} // namespace

EditorTarget::EditorTarget(Kind kind)
    : kind(kind)
    , savedFile(folder.filePath(QStringLiteral("saved")))
    // Emacs's socket, in a folder Emacs makes private itself; gvim's name on the X server.
    , serverName(kind == Kind::Emacs ? folder.filePath(QStringLiteral("server/server"))
                                     : QFileInfo(folder.path()).fileName()) {
    // A home of its own: nothing of the user's, nothing of another target's.
    QStringList arguments{QStringLiteral("HOME=") + folder.path(), programOf(kind)};
    switch (kind) {
    case Kind::Emacs:
        arguments << QStringList{"-Q", "-T", "%name", "--eval",
                                 QStringLiteral("(progn (setq initial-scratch-message nil "
                                                "server-socket-dir \"%1\") (server-start))")
                                     .arg(QFileInfo(serverName).path())};
        break;
    case Kind::Gvim:
        // In the foreground, so that ending the process ends the editor; no swap or viminfo
        // file to write.
        arguments << QStringList{"-f", "-u", "NONE", "-N", "-i", "NONE", "-n"}
                  << QStringList{"--servername", serverName, "--cmd", "set encoding=utf-8"}
                  << QStringList{"-c", "set title titlestring=%name", "-c", "startinsert"}
                  << folder.filePath(QStringLiteral("scratch.txt"));
        break;
    }
    window = std::make_unique<ExternalWindow>(programOf(kind), QStringLiteral("env"), arguments);
    // The window shows before the server answers; the keys go to the window once both are up.
    ready = window->isReady() && waitUntilServing() && window->activate();
}

EditorTarget::~EditorTarget() = default;

QString EditorTarget::nameOf(Kind kind) {
    return kind == Kind::Emacs ? QStringLiteral("Emacs") : QStringLiteral("gvim");
}

bool EditorTarget::isInstalled(Kind kind) {
    const QString client = kind == Kind::Emacs ? emacsClient : programOf(kind);
    return !QStandardPaths::findExecutable(programOf(kind)).isEmpty() &&
           !QStandardPaths::findExecutable(client).isEmpty();
}

bool EditorTarget::waitUntilServing() {
    const QByteArray expected = kind == Kind::Emacs ? "\"*scratch*\"\n" : "i\n";
    const QString question = kind == Kind::Emacs ? QStringLiteral("(buffer-name (window-buffer))")
                                                 : QStringLiteral("mode()");
    const QDeadlineTimer deadline(10000);
    do {
        if (ask(question) == expected)
            return true;
        QTest::qWait(50);
    } while (!deadline.hasExpired() && window->process().state() != QProcess::NotRunning);
    return false;
}

std::optional<QByteArray> EditorTarget::ask(const QString& command) const {
    const ExternalCommand::Result result =
        kind == Kind::Emacs
            ? ExternalCommand::run(
                  emacsClient, {QStringLiteral("--socket-name=") + serverName, "--eval", command},
                  5000)
            : ExternalCommand::run(programOf(kind),
                                   {"--servername", serverName, "--remote-expr", command}, 5000);
    if (!result.succeeded)
        return std::nullopt;
    return result.output;
}

std::optional<QByteArray> EditorTarget::saved() const {
    const QString command =
        kind == Kind::Emacs
            ? QStringLiteral("(with-current-buffer \"*scratch*\" (let ((coding-system-for-write "
                             "'utf-8-unix)) (write-region nil nil \"%1\" nil 0)))")
                  .arg(savedFile)
            : QStringLiteral("execute('silent write! %1')").arg(savedFile);
    if (!ask(command))
        return std::nullopt;
    QFile file(savedFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray text = file.readAll();
    // Vim ends every line it writes, the last one too.
    if (kind == Kind::Gvim) {
        if (!text.endsWith('\n'))
            return std::nullopt;
        text.chop(1);
    }
    return text;
}

std::optional<QString> EditorTarget::received(const QString& expected) {
    const qsizetype size = expected.toUtf8().size();
    const QDeadlineTimer deadline(5000);
    std::optional<QByteArray> text = saved();
    while (text && text->size() < size && !deadline.hasExpired()) {
        QTest::qWait(50);
        text = saved();
    }
    // Anything more than expected would come right behind.
    QTest::qWait(100);
    text = saved();
    return text ? std::optional(QString::fromUtf8(*text)) : std::nullopt;
}
