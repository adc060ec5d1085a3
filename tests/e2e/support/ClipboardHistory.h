#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A clipboard manager as users run one: CopyQ, which copies the clipboard in a client of its
// own the moment its owner changes, and keeps what it copied in a history the test can read.
// Started with the test's own home, so nothing of the user's is read or written; ended when
// this object goes.
class ClipboardHistory {
public:
    ClipboardHistory() = default;
    ~ClipboardHistory();
    ClipboardHistory(const ClipboardHistory&) = delete;
    ClipboardHistory& operator=(const ClipboardHistory&) = delete;

    static bool isInstalled();
    // Starts the manager and waits until it copies: true once a copy made now is in its history.
    bool start();
    // Its history, newest first.
    QStringList items() const;

private:
    QProcess server;
};
