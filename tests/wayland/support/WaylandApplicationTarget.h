#pragma once

#include "e2e/support/TypingPage.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

class SwaySession;
class WaylandTestKeyboard;

// An application of a sway session that people type emoji into, started clean in a folder of
// its own, focused and ready, and the exact bytes it holds, read without looking at the screen:
// browsers type into a page of the test's own server, which reports its text and the key codes
// it saw; terminals (foot on Wayland, xterm under Xwayland) run `cat` into a file in raw mode;
// editors save their file when asked (Ctrl+S, as the user saves); zenity prints its entry once
// Return ends it.
class WaylandApplicationTarget {
public:
    enum class Kind { Chromium, Firefox, KWrite, Mousepad, Foot, Zenity, XTerm };

    WaylandApplicationTarget(SwaySession& sway, Kind kind);
    ~WaylandApplicationTarget();
    WaylandApplicationTarget(const WaylandApplicationTarget&) = delete;
    WaylandApplicationTarget& operator=(const WaylandApplicationTarget&) = delete;

    static QString nameOf(Kind kind);
    // The program to install, when it is missing; empty when it is there.
    static QString missingProgram(Kind kind);
    // Whether it runs under Xwayland.
    static bool isXClient(Kind kind);

    // Starts it and waits until its window has the focus, with the focus in the field typed
    // into.
    bool start();
    // Gives it the focus again.
    bool focus();
    // Whether its contents can be read at any moment: all but the editors and zenity.
    bool readsLive() const;
    // What it holds now, where it reads live.
    std::optional<QByteArray> contents() const;
    // Waits until it holds `expected` (an editor saves first, zenity ends), then a moment longer
    // for anything right behind; returns what it holds then.
    QByteArray finish(const QByteArray& expected, WaylandTestKeyboard& keyboard);
    // The key codes a browser's page saw, in order.
    QStringList keyCodes() const { return page.keyCodes(); }
    // Where it has failed to start, what it printed.
    QString output();

private:
    static QString programOf(Kind kind);
    QStringList arguments() const;
    QProcessEnvironment environment() const;
    bool prepareFolder();
    QString criterion() const;
    bool isFocused();
    QByteArray fileContents() const;

    SwaySession& sway;
    Kind kind;
    QString folder;
    QString outputFile;
    TypingPage page;
    QProcess process;
};
