#pragma once

#include "Platform/Desktop/RunningApplication.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class WaylandConnection;
struct wl_array;
struct zwlr_foreign_toplevel_handle_v1;
struct zwlr_foreign_toplevel_manager_v1;

// wlroots compositors (sway, Hyprland, labwc) tell task bars of every window through the
// foreign-toplevel protocol: its app_id, its title and whether it is the active one. So there,
// as on X11, the application in front is known, one can be chosen by its app_id and brought to
// the front again. Main thread only; the events are read as they arrive.
class WlrWindowTracker {
public:
    // Null where the compositor does not announce zwlr_foreign_toplevel_manager_v1.
    static std::unique_ptr<WlrWindowTracker> start(std::shared_ptr<WaylandConnection> connection,
                                                   const QString& ownAppId);
    ~WlrWindowTracker();
    WlrWindowTracker(const WlrWindowTracker&) = delete;
    WlrWindowTracker& operator=(const WlrWindowTracker&) = delete;

    // The application whose window was active last, ours aside.
    std::optional<RunningApplication> frontmostApplication() const;
    // Each app_id once, in the order their first windows appeared.
    std::vector<RunningApplication> runningApplications() const;
    // True once the compositor reports the application's window active.
    bool activate(const RunningApplication& application);

private:
    struct Toplevel;

    WlrWindowTracker(std::shared_ptr<WaylandConnection> connection,
                     zwlr_foreign_toplevel_manager_v1* manager, QString ownAppId);
    const Toplevel* toplevelWithId(quint64 id) const;
    static RunningApplication applicationOf(const Toplevel& toplevel);
    void commit(Toplevel& toplevel);
    void forget(const Toplevel& toplevel);

    static void announceToplevel(void* data, zwlr_foreign_toplevel_manager_v1* manager,
                                 zwlr_foreign_toplevel_handle_v1* handle);
    static void finish(void* data, zwlr_foreign_toplevel_manager_v1* manager);
    static void setTitle(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* title);
    static void setAppId(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* appId);
    static void setState(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* state);
    static void applyChanges(void* data, zwlr_foreign_toplevel_handle_v1* handle);
    static void close(void* data, zwlr_foreign_toplevel_handle_v1* handle);

    std::shared_ptr<WaylandConnection> connection;
    zwlr_foreign_toplevel_manager_v1* manager;
    QString ownAppId;
    // In the order the compositor announced them.
    std::vector<std::unique_ptr<Toplevel>> toplevels;
    quint64 nextId = 1;
    // The window active last, ours aside; 0 before any.
    quint64 lastActiveId = 0;
};
