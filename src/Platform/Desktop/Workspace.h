#pragma once

#include "Platform/Desktop/RunningApplication.h"

#include <QFlags>

#include <optional>
#include <vector>

// The applications of the user's session: which one is in front, which are running, and
// bringing one to the front.
class Workspace {
public:
    enum ActivationOption : quint32 {
        // A request made on the user's behalf: the desktop must not refuse it as focus
        // stealing.
        ActivateIgnoringOtherApps = 2,
    };
    Q_DECLARE_FLAGS(ActivationOptions, ActivationOption)

    virtual ~Workspace() = default;

    // The application that has the user's keyboard focus.
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    // Every application with a window, each once, in a stable order: the one whose first
    // window appeared first comes first.
    virtual std::vector<RunningApplication> runningApplications() const = 0;
    // True when the request reached a window that still exists.
    virtual bool activate(const RunningApplication& application, ActivationOptions options) = 0;
    // The bundle identifier this process's own windows carry.
    virtual std::optional<QString> ownBundleIdentifier() const = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Workspace::ActivationOptions)
