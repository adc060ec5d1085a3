#pragma once

#include "Platform/Desktop/Workspace.h"
#include "Platform/X11/X11ClientWindows.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11ServerTime.h"
#include "Platform/X11/X11WindowProperties.h"

#include <memory>

// The applications of an X11 session, by the window manager's conventions (EWMH): each client
// window names its application in WM_CLASS, its title in _NET_WM_NAME and its process in
// _NET_WM_PID.
class X11Workspace : public Workspace {
public:
    explicit X11Workspace(std::shared_ptr<X11Connection> connection);

    std::optional<RunningApplication> frontmostApplication() const override;
    std::vector<RunningApplication> runningApplications() const override;
    bool activate(const RunningApplication& application, ActivationOptions options) override;
    std::optional<QString> ownBundleIdentifier() const override;

private:
    RunningApplication application(xcb_window_t window) const;
    void requestActivation(xcb_window_t window, ActivationOptions options);
    bool focus(xcb_window_t window);

    std::shared_ptr<X11Connection> connection;
    std::shared_ptr<X11WindowProperties> properties;
    X11ClientWindows clients;
    X11ServerTime serverTime;
    xcb_atom_t activeWindow;
    xcb_atom_t windowName;
    xcb_atom_t windowProcess;
};
