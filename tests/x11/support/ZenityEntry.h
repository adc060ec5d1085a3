#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// A real GTK application for the picker to type into: a zenity text-entry dialog, which prints
// its field's text when the user presses Return.
class ZenityEntry {
public:
    ZenityEntry();
    ~ZenityEntry();
    ZenityEntry(const ZenityEntry&) = delete;
    ZenityEntry& operator=(const ZenityEntry&) = delete;

    // Starts the dialog (with `text` in its field) and waits until its window is shown and has
    // the keyboard focus.
    bool start(const QString& text = {});
    qint64 pid() const { return process.processId(); }
    // The X window id of the dialog; 0 before it is shown.
    quint64 window() const { return windowId; }
    // Clicks the dialog's OK button, which makes it print its text and end.
    void clickOkButton();

    // Presses Return in the focused window and returns what the dialog printed; empty when it
    // did not finish.
    QByteArray pressReturnAndReadOutput();
    // Waits until the dialog ends; its output, when it printed any.
    bool waitForExit(int timeoutMs = 10000);
    QByteArray output() const { return printed; }
    bool isRunning() const { return process.state() != QProcess::NotRunning; }

private:
    bool waitForWindow();
    bool waitUntilFocused();

    QProcess process;
    quint64 windowId = 0;
    QByteArray printed;
};
