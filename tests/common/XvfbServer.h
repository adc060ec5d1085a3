#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

// An X server (Xvfb) of the test's own, apart from the display the test runs on, so that it can
// go away under a client while the test carries on.
class XvfbServer {
public:
    ~XvfbServer();

    // Starts it on a free display number and waits until it accepts clients; `arguments` go on
    // the server's command line (such as "-extension" "XTEST").
    bool start(const QStringList& arguments = {});
    // The display name, such as ":7".
    QByteArray display() const { return name; }
    // Kills it as a crash would, without a word to its clients; waits until it is gone.
    bool kill();
    // Ends it as a session's end does: it shuts down in order and closes its clients' connections.
    bool terminate();

private:
    bool waitUntilGone();

    QProcess process;
    QByteArray name;
};
