#include "WlrWindowTracker.h"

#include "Platform/Wayland/WaylandConnection.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <QStringList>

#include <algorithm>
#include <wayland-client.h>

namespace {

// Version 3 adds the parent event, which we do not need but must then be ready for.
constexpr quint32 kManagerVersion = 3;

std::optional<QString> unlessEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

// What the compositor last completed with `done`, and what it is sending until the next one.
struct WlrWindowTracker::Toplevel {
    WlrWindowTracker* tracker;
    zwlr_foreign_toplevel_handle_v1* handle;
    quint64 id;
    QString appId = {};
    QString title = {};
    bool activated = false;
    QString pendingAppId = {};
    QString pendingTitle = {};
    bool pendingActivated = false;
};

std::unique_ptr<WlrWindowTracker>
WlrWindowTracker::start(std::shared_ptr<WaylandConnection> connection, const QString& ownAppId) {
    if (!connection || !connection->seat())
        return nullptr;
    auto* manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        connection->bindGlobal(&zwlr_foreign_toplevel_manager_v1_interface, kManagerVersion));
    if (!manager)
        return nullptr;
    std::unique_ptr<WlrWindowTracker> tracker(new WlrWindowTracker(connection, manager, ownAppId));
    // The windows open now are announced right after the bind.
    if (!connection->roundtrip())
        return nullptr;
    return tracker;
}

WlrWindowTracker::WlrWindowTracker(std::shared_ptr<WaylandConnection> connection,
                                   zwlr_foreign_toplevel_manager_v1* manager, QString ownAppId)
    : connection(std::move(connection))
    , manager(manager)
    , ownAppId(std::move(ownAppId)) {
    static const zwlr_foreign_toplevel_manager_v1_listener listener = {
        &WlrWindowTracker::announceToplevel, &WlrWindowTracker::finish};
    zwlr_foreign_toplevel_manager_v1_add_listener(manager, &listener, this);
}

WlrWindowTracker::~WlrWindowTracker() {
    for (const std::unique_ptr<Toplevel>& toplevel : toplevels)
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    if (manager)
        zwlr_foreign_toplevel_manager_v1_destroy(manager);
    wl_display_flush(connection->display());
}

// Events that came since the last look are read first: the hot key's press has just moved the
// focus.
std::optional<RunningApplication> WlrWindowTracker::frontmostApplication() const {
    connection->roundtrip();
    const Toplevel* active = toplevelWithId(lastActiveId);
    return active ? std::optional(applicationOf(*active)) : std::nullopt;
}

std::vector<RunningApplication> WlrWindowTracker::runningApplications() const {
    connection->roundtrip();
    std::vector<RunningApplication> applications;
    QStringList seen;
    for (const std::unique_ptr<Toplevel>& toplevel : toplevels) {
        if (toplevel->appId.isEmpty() || seen.contains(toplevel->appId))
            continue;
        seen.append(toplevel->appId);
        applications.push_back(applicationOf(*toplevel));
    }
    return applications;
}

// The compositor activates at once and reports it before the round trip ends.
bool WlrWindowTracker::activate(const RunningApplication& application) {
    const Toplevel* toplevel = toplevelWithId(application.window());
    if (!toplevel)
        return false;
    zwlr_foreign_toplevel_handle_v1_activate(toplevel->handle, connection->seat());
    if (!connection->roundtrip())
        return false;
    toplevel = toplevelWithId(application.window());
    return toplevel && toplevel->activated;
}

const WlrWindowTracker::Toplevel* WlrWindowTracker::toplevelWithId(quint64 id) const {
    const auto found = std::find_if(
        toplevels.begin(), toplevels.end(),
        [id](const std::unique_ptr<Toplevel>& toplevel) { return toplevel->id == id; });
    return found == toplevels.end() ? nullptr : found->get();
}

// The compositor does not tell a window's process.
RunningApplication WlrWindowTracker::applicationOf(const Toplevel& toplevel) {
    return RunningApplication(unlessEmpty(toplevel.appId), unlessEmpty(toplevel.title), -1,
                              toplevel.id);
}

void WlrWindowTracker::commit(Toplevel& toplevel) {
    toplevel.appId = toplevel.pendingAppId;
    toplevel.title = toplevel.pendingTitle;
    toplevel.activated = toplevel.pendingActivated;
    if (toplevel.activated && toplevel.appId != ownAppId)
        lastActiveId = toplevel.id;
}

void WlrWindowTracker::forget(const Toplevel& toplevel) {
    if (lastActiveId == toplevel.id)
        lastActiveId = 0;
    zwlr_foreign_toplevel_handle_v1_destroy(toplevel.handle);
    toplevels.erase(std::find_if(
        toplevels.begin(), toplevels.end(),
        [&](const std::unique_ptr<Toplevel>& listed) { return listed.get() == &toplevel; }));
}

void WlrWindowTracker::announceToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                                        zwlr_foreign_toplevel_handle_v1* handle) {
    auto* self = static_cast<WlrWindowTracker*>(data);
    static const zwlr_foreign_toplevel_handle_v1_listener listener = {
        &WlrWindowTracker::setTitle,
        &WlrWindowTracker::setAppId,
        [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
        [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
        &WlrWindowTracker::setState,
        &WlrWindowTracker::applyChanges,
        &WlrWindowTracker::close,
        [](void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}};
    self->toplevels.push_back(std::make_unique<Toplevel>(Toplevel{self, handle, self->nextId++}));
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &listener, self->toplevels.back().get());
}

// The compositor stopped reporting: what we know goes stale, so nothing is known any more.
void WlrWindowTracker::finish(void* data, zwlr_foreign_toplevel_manager_v1* manager) {
    auto* self = static_cast<WlrWindowTracker*>(data);
    zwlr_foreign_toplevel_manager_v1_destroy(manager);
    self->manager = nullptr;
    while (!self->toplevels.empty())
        self->forget(*self->toplevels.back());
}

void WlrWindowTracker::setTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
    static_cast<Toplevel*>(data)->pendingTitle = QString::fromUtf8(title);
}

void WlrWindowTracker::setAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
    static_cast<Toplevel*>(data)->pendingAppId = QString::fromUtf8(appId);
}

void WlrWindowTracker::setState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* state) {
    const auto* states = static_cast<const quint32*>(state->data);
    const auto* end = states + state->size / sizeof(quint32);
    static_cast<Toplevel*>(data)->pendingActivated =
        std::find(states, end, quint32(ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED)) != end;
}

void WlrWindowTracker::applyChanges(void* data, zwlr_foreign_toplevel_handle_v1*) {
    auto* toplevel = static_cast<Toplevel*>(data);
    toplevel->tracker->commit(*toplevel);
}

void WlrWindowTracker::close(void* data, zwlr_foreign_toplevel_handle_v1*) {
    auto* toplevel = static_cast<Toplevel*>(data);
    toplevel->tracker->forget(*toplevel);
}
