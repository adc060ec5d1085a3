#pragma once

#include "Platform/Desktop/RunningApplication.h"
#include "Platform/Wayland/KWinScripting.h"
#include "Platform/Wayland/KWinWindowList.h"

#include <QThread>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// KWin keeps its windows from Wayland clients, but lets the user's programs script it over the
// session bus. A script of ours stays loaded in KWin while we run and reports every window and
// activation to a KWinWindowList on our bus connection; a one-shot script activates a window,
// loaded until the next activation. Both are unloaded when the tracker goes.
class KWinWindowTracker {
public:
    // Null where KWin is not on the session bus or does not take our script. Whether the script
    // runs in this KWin is known once it first reports, which the log tells.
    static std::unique_ptr<KWinWindowTracker> start(const QString& ownAppId);
    // For checks: runs a reporting script of its own beside a running picker's and waits up to
    // `timeout` for what it first says; absent where KWin is not there or did not take it.
    static std::optional<KWinWindowList::FirstReport>
    tryReporting(const QString& ownAppId, std::chrono::milliseconds timeout);
    ~KWinWindowTracker();
    KWinWindowTracker(const KWinWindowTracker&) = delete;
    KWinWindowTracker& operator=(const KWinWindowTracker&) = delete;

    // The application whose window was active last, ours aside.
    std::optional<RunningApplication> frontmostApplication() const;
    std::vector<RunningApplication> runningApplications() const;
    // True once KWin has activated the application's window; while one of ours is active, once
    // it has been asked to.
    bool activate(const RunningApplication& application);

private:
    KWinWindowTracker(QDBusConnection bus, const QString& ownAppId, QString reportingPlugin,
                      KWinWindowList::FirstReportHandler onFirstReport);
    bool startReporting();
    // The script's first reports arrive shortly after start-up; the first to ask before then
    // waits for them.
    const KWinWindowList& listedWindows() const;

    QDBusConnection bus;
    KWinScripting scripting;
    const QString reportingPlugin;
    QThread thread;
    // Shared with the timer that tells of a script that never reports.
    std::shared_ptr<KWinWindowList> windows;
    mutable bool listingAwaited = false;
};
