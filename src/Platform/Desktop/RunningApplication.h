#pragma once

#include <QString>

#include <optional>

// An application with a window in the session, as it was when the workspace looked. A stored
// application stays valid after it quits; activating it then fails.
class RunningApplication {
public:
    // `window` is the workspace's handle of the window that stands for the application.
    RunningApplication(std::optional<QString> bundleIdentifier,
                       std::optional<QString> localizedName, qint64 processIdentifier,
                       quint64 window);

    std::optional<QString> bundleIdentifier() const { return identifier; }
    std::optional<QString> localizedName() const { return name; }
    // -1 when the application does not say.
    qint64 processIdentifier() const { return pid; }
    quint64 window() const { return windowHandle; }

    bool operator==(const RunningApplication&) const = default;

private:
    std::optional<QString> identifier;
    std::optional<QString> name;
    qint64 pid;
    quint64 windowHandle;
};
