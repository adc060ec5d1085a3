#include "UnavailableWorkspace.h"

std::optional<RunningApplication> UnavailableWorkspace::frontmostApplication() const {
    return std::nullopt;
}

std::vector<RunningApplication> UnavailableWorkspace::runningApplications() const {
    return {};
}

bool UnavailableWorkspace::activate(const RunningApplication&, ActivationOptions) {
    return false;
}

std::optional<QString> UnavailableWorkspace::ownBundleIdentifier() const {
    return std::nullopt;
}
