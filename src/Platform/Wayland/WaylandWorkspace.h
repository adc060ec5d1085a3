#pragma once

#include "Platform/Desktop/Workspace.h"

#include <memory>

class KWinWindowTracker;

// Wayland keeps other clients' windows from us. KWin tells its scripts about them, so there
// the workspace knows the applications and can activate them; elsewhere no application is
// known to be in front and none can be activated. When the panel closes, the compositor itself
// gives the focus back to the window that had it.
class WaylandWorkspace : public Workspace {
public:
    // `kwin` is null where KWin does not run.
    explicit WaylandWorkspace(std::unique_ptr<KWinWindowTracker> kwin);
    ~WaylandWorkspace() override;

    // The application the user was in last, ours aside: our panel takes the focus when shown.
    std::optional<RunningApplication> frontmostApplication() const override;
    std::vector<RunningApplication> runningApplications() const override;
    bool activate(const RunningApplication& application, ActivationOptions options) override;
    std::optional<QString> ownBundleIdentifier() const override;

private:
    std::unique_ptr<KWinWindowTracker> kwin;
};
