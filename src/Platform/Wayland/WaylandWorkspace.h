#pragma once

#include "Platform/Desktop/Workspace.h"

#include <memory>

class KWinWindowTracker;
class WlrWindowTracker;

// Wayland keeps other clients' windows from ordinary clients, but KWin tells its scripts about
// them and wlroots compositors tell task bars (the foreign-toplevel protocol): there the
// workspace knows the applications and can activate them. Elsewhere no application is known to
// be in front and none can be activated. When the panel closes, the compositor itself gives the
// focus back to the window that had it.
class WaylandWorkspace : public Workspace {
public:
    // Either may be null: `kwin` where KWin does not run, `wlroots` where the compositor does
    // not report its windows. KWin's reports win.
    WaylandWorkspace(std::unique_ptr<KWinWindowTracker> kwin,
                     std::unique_ptr<WlrWindowTracker> wlroots);
    ~WaylandWorkspace() override;

    // The application the user was in last, ours aside: our panel takes the focus when shown.
    std::optional<RunningApplication> frontmostApplication() const override;
    std::vector<RunningApplication> runningApplications() const override;
    bool activate(const RunningApplication& application, ActivationOptions options) override;
    std::optional<QString> ownBundleIdentifier() const override;

private:
    std::unique_ptr<KWinWindowTracker> kwin;
    std::unique_ptr<WlrWindowTracker> wlroots;
};
