#pragma once

#include "Platform/Desktop/Workspace.h"

// Where no display can be reached: no application runs, none can be brought to the front.
class UnavailableWorkspace : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() const override;
    std::vector<RunningApplication> runningApplications() const override;
    bool activate(const RunningApplication& application, ActivationOptions options) override;
    std::optional<QString> ownBundleIdentifier() const override;
};
