#pragma once

#include "Platform/Desktop/Workspace.h"

#include <utility>

// A workspace that tests lay out; it records the activations asked of it.
class TestWorkspace : public Workspace {
public:
    struct Activation {
        RunningApplication application;
        ActivationOptions options;
    };

    std::optional<RunningApplication> frontmostApplication() const override { return frontmost; }
    std::vector<RunningApplication> runningApplications() const override { return running; }
    bool activate(const RunningApplication& application, ActivationOptions options) override;
    std::optional<QString> ownBundleIdentifier() const override { return ownIdentifier; }

    void setFrontmostApplication(std::optional<RunningApplication> application);
    void setRunningApplications(std::vector<RunningApplication> applications);
    void setOwnBundleIdentifier(std::optional<QString> identifier);
    const std::vector<Activation>& activations() const { return activated; }

private:
    std::optional<RunningApplication> frontmost;
    std::vector<RunningApplication> running;
    std::optional<QString> ownIdentifier;
    std::vector<Activation> activated;
};
