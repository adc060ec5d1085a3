#pragma once

#include "AppProcess.h"
#include "SwaySession.h"
#include "WaylandTestKeyboard.h"
#include "e2e/support/DataService.h"

#include <QProcess>

#include <memory>

// One user's sway desktop: the data service serving the Wayland test catalogue, the picker
// started as the user starts it, the compositor binding Ctrl+Super+Space to
// `marblequill --toggle`, the user's keyboard, and the application the user works in.
class WaylandPickerSession {
public:
    enum class Target { terminal, gtkEntry };

    // With `xwayland`, X clients can be typed into too.
    explicit WaylandPickerSession(bool xwayland = false);
    // After a failed test, prints what the picker printed.
    ~WaylandPickerSession();

    SwaySession& sway() { return *compositor; }
    AppProcess& app() { return picker; }
    WaylandTestKeyboard& keyboard() { return *userKeyboard; }

    // Starts the service and the picker, and waits until the picker has indexed its catalogue.
    // `preferredTone`, when given, is stored as the user's skin tone before the start;
    // `arguments` go to the picker.
    bool launch(const QString& preferredTone = {}, const QStringList& arguments = {});
    // The session bus the picker joins at launch; without, it has none.
    void useSessionBus(const QString& address) { busAddress = address; }
    // A foot terminal recording every byte typed into it, or a GTK entry (zenity), focused.
    bool openTarget(Target target);
    // What the target received: the terminal's bytes as they arrive, or the entry's text once
    // Return has ended the dialog.
    QString targetText(Target target);
    // Waits until the terminal has received at least `bytes` bytes.
    bool waitForTerminalBytes(qsizetype bytes, int timeoutMs = 5000);

    // Ctrl+Super+Space on the user's keyboard; true once the panel has the focus (`shown`) or
    // is gone (`!shown`).
    bool toggle(bool shown);
    bool waitForPanel(bool shown, int timeoutMs = 5000);
    // True once the panel is in the compositor's window tree (`mapped`) or out of it: once
    // another window has taken the focus, the focus alone no longer tells.
    bool waitForPanelMapped(bool mapped, int timeoutMs = 5000);
    // The panel's place on the output, once it is mapped.
    QRect panelRect();
    // Types the query and waits until the search has run.
    bool search(const QString& query);

private:
    QString terminalFile() const;

    AppProcess picker;
    DataService dataService;
    std::unique_ptr<SwaySession> compositor;
    std::unique_ptr<WaylandTestKeyboard> userKeyboard;
    QProcess target;
    QString busAddress;
};
