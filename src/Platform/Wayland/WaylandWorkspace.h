#pragma once

#include "Platform/Desktop/Workspace.h"

// Wayland keeps other clients' windows from us: no application is known to be in front and
// none can be activated. When the panel closes, the compositor itself gives the focus back to
// the window that had it.
class WaylandWorkspace : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() const override { return std::nullopt; }
    std::vector<RunningApplication> runningApplications() const override { return {}; }
    bool activate(const RunningApplication&, ActivationOptions) override { return false; }
    std::optional<QString> ownBundleIdentifier() const override;
};
