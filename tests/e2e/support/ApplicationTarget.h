#pragma once

#include "TypingPage.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A desktop application people type emoji into, started clean in a folder of its own, focused
// and ready, and the exact bytes it holds so far, read without looking at the screen:
// - browsers load a page from a server of the test's own on 127.0.0.1; the page reports its
//   field's text in a request on every input event;
// - terminals run `cat` into a file in raw mode, so every byte typed or pasted lands as it is
//   (tmux and vim run inside xterm: tmux passes the keys on to such a `cat`, vim writes its
//   buffer on every change);
// - text editors open an empty file and save it when asked (Ctrl+S, as the user saves);
//   LibreOffice Writer keeps it a text file, without asking.
class ApplicationTarget {
public:
    enum class Kind {
        FirefoxTextArea,
        FirefoxEditable,
        ChromiumTextArea,
        ChromiumEditable,
        Mousepad,
        KWrite,
        LibreOfficeWriter,
        Xfce4Terminal,
        Konsole,
        Kitty,
        Alacritty,
        Urxvt,
        XTerm,
        TmuxInXTerm,
        VimInXTerm,
    };
    // How the picker reaches it: what the latency figures are grouped by.
    enum class Family { Browser, TextEditor, PastingTerminal, KeyStrokeTerminal };

    explicit ApplicationTarget(Kind kind);
    ~ApplicationTarget();
    ApplicationTarget(const ApplicationTarget&) = delete;
    ApplicationTarget& operator=(const ApplicationTarget&) = delete;

    static QString nameOf(Kind kind);
    static Family familyOf(Kind kind);
    static QString nameOf(Family family);
    // The program to install, when it is missing; empty when it is there.
    static QString missingProgram(Kind kind);

    // Starts it and waits until its window is active with the focus in the field typed into.
    bool start();
    quint64 window() const { return windowId; }
    // Whether its contents can be read at any moment (all but the text editors, which save on
    // request).
    bool readsLive() const;
    // What it holds now; nothing before the first report or save.
    std::optional<QByteArray> contents() const;
    // Waits until it holds `expected` (a text editor saves first), then a moment longer for
    // anything right behind; returns what it holds then.
    QByteArray waitFor(const QByteArray& expected);
    // Where it has failed to start, what it printed.
    QString startupOutput();

private:
    bool findWindow();
    QByteArray fileContents() const;
    QStringList arguments(const QString& program) const;
    QString program() const;
    void writeLibreOfficeProfile() const;

    Kind kind;
    QTemporaryDir folder;
    QString outputFile;
    QString tmuxSocket;
    TypingPage page;
    QProcess process;
    quint64 windowId = 0;
};
