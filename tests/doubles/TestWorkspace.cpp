#include "doubles/TestWorkspace.h"

bool TestWorkspace::activate(const RunningApplication& application, ActivationOptions options) {
    activated.push_back({application, options});
    return true;
}

void TestWorkspace::setFrontmostApplication(std::optional<RunningApplication> application) {
    frontmost = std::move(application);
}

void TestWorkspace::setRunningApplications(std::vector<RunningApplication> applications) {
    running = std::move(applications);
}

void TestWorkspace::setOwnBundleIdentifier(std::optional<QString> identifier) {
    ownIdentifier = std::move(identifier);
}
