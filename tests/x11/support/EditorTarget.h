#pragma once

#include "ExternalWindow.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A text editor whose Ctrl+V is not paste, focused and ready to take text: GUI Emacs on its
// *scratch* buffer, or gvim in insert mode on a new file. Each starts clean and fast, in a home
// of its own and without the user's configuration (emacs -Q, gvim -u NONE), and answers the
// test through its own server (emacsclient, gvim --remote-expr), so that the buffer is read
// the same way whatever keyboard layout is active and whatever keys the editor has taken.
class EditorTarget {
public:
    enum class Kind { Emacs, Gvim };

    explicit EditorTarget(Kind kind);
    ~EditorTarget();
    EditorTarget(const EditorTarget&) = delete;
    EditorTarget& operator=(const EditorTarget&) = delete;

    static QString nameOf(Kind kind);
    // The editor's program and the client that talks to its server are both installed.
    static bool isInstalled(Kind kind);
    bool isReady() const { return ready; }
    // The buffer as the editor writes it to a file; waits for `expected` to arrive, and a
    // moment longer for anything behind it.
    std::optional<QString> received(const QString& expected);

private:
    bool waitUntilServing();
    // The buffer's text as the editor writes it now, or nothing if it did not answer.
    std::optional<QByteArray> saved() const;
    // The editor's answer to one command through its server, if it answered.
    std::optional<QByteArray> ask(const QString& command) const;

    Kind kind;
    QTemporaryDir folder;
    QString savedFile;
    QString serverName;
    std::unique_ptr<ExternalWindow> window;
    bool ready = false;
};
