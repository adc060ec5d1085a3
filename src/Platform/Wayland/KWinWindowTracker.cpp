#include "KWinWindowTracker.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Wayland/KWinWindowList.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const QString kReportingPlugin = QStringLiteral("marblequill-window-reports");
const QString kActivationPlugin = QStringLiteral("marblequill-activation");
// The reports of the windows open at start-up take a few milliseconds; a script that fails in
// KWin must not hold up the first look for long, nor any later one.
constexpr std::chrono::milliseconds kListingWait{1000};
// KWin activates a window within a few milliseconds.
constexpr std::chrono::milliseconds kActivationWait{500};

// Every value goes over as a string, so that our slots' signatures match whatever D-Bus type
// KWin makes of a script's value.
const char* const kCommonScript = R"js(
const service = "%1";
const path = "%2";
const iface = "%3";
function idOf(client) {
    return String(client.internalId);
}
)js";

const char* const kReportingScript = R"js(
function report(method, client) {
    if (client)
        callDBus(service, path, iface, method, idOf(client), String(client.resourceClass),
                 String(client.caption), String(client.pid));
    else
        callDBus(service, path, iface, method, "", "", "", "");
}
const clients = workspace.clientList();
for (let i = 0; i < clients.length; ++i)
    report("windowAdded", clients[i]);
callDBus(service, path, iface, "windowsListed");
report("windowActivated", workspace.activeClient);
workspace.clientAdded.connect(function (client) { report("windowAdded", client); });
workspace.clientActivated.connect(function (client) { report("windowActivated", client); });
workspace.clientRemoved.connect(function (client) {
    callDBus(service, path, iface, "windowRemoved", idOf(client));
});
)js";

// The window's id comes from us over the bus, never through the script's text.
const char* const kActivationScript = R"js(
callDBus(service, path, iface, "windowToActivate", function (id) {
    const clients = workspace.clientList();
    for (let i = 0; i < clients.length; ++i) {
        if (idOf(clients[i]) === id)
            workspace.activeClient = clients[i];
    }
});
)js";

// Our bus name is the one value the scripts' text takes in: checked, so that it cannot end the
// string it stands in.
std::optional<QByteArray> scriptFor(const QDBusConnection& bus, const char* body) {
    static const QRegularExpression uniqueName(QStringLiteral("^:[0-9.]+$"));
    const QString service = bus.baseService();
    if (!uniqueName.match(service).hasMatch())
        return std::nullopt;
    return QString::fromLatin1(kCommonScript)
               .arg(service, KWinWindowList::path, KWinWindowList::interface)
               .toUtf8() +
           body;
}

// Our own runtime folder, which only this user may enter.
QString scriptFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(QStringLiteral("marblequill"));
}

} // namespace

std::unique_ptr<KWinWindowTracker> KWinWindowTracker::start(const QString& ownAppId) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!KWinScripting::isAvailable(bus))
        return nullptr;
    std::unique_ptr<KWinWindowTracker> tracker(new KWinWindowTracker(bus, ownAppId));
    if (!tracker->startReporting()) {
        Log::line(QStringLiteral("[Marblequill] KWin did not take the script that reports its "
                                 "active window"));
        return nullptr;
    }
    Log::line(QStringLiteral("[Marblequill] Following the active window through KWin's scripting"));
    return tracker;
}

KWinWindowTracker::KWinWindowTracker(QDBusConnection bus, const QString& ownAppId)
    : bus(bus)
    , scripting(bus, scriptFolder())
    , windows(std::make_unique<KWinWindowList>(ownAppId)) {
    thread.setObjectName(QStringLiteral("KWin window reports"));
    windows->moveToThread(&thread);
    thread.start();
}

KWinWindowTracker::~KWinWindowTracker() {
    scripting.unload(kReportingPlugin);
    scripting.unload(kActivationPlugin);
    bus.unregisterObject(KWinWindowList::path);
    thread.quit();
    thread.wait();
}

bool KWinWindowTracker::startReporting() {
    const std::optional<QByteArray> script = scriptFor(bus, kReportingScript);
    if (!script || !bus.registerObject(KWinWindowList::path, windows.get(),
                                       QDBusConnection::ExportScriptableSlots))
        return false;
    // A script left behind by an earlier run that ended abruptly.
    scripting.unload(kActivationPlugin);
    return scripting.run(kReportingPlugin, *script);
}

const KWinWindowList& KWinWindowTracker::listedWindows() const {
    if (!listingAwaited) {
        windows->waitUntilListed(kListingWait);
        listingAwaited = true;
    }
    return *windows;
}

std::optional<RunningApplication> KWinWindowTracker::frontmostApplication() const {
    return listedWindows().lastForeignActive();
}

std::vector<RunningApplication> KWinWindowTracker::runningApplications() const {
    return listedWindows().applications();
}

// Keys sent right after must reach the window: we wait until KWin reports it active. Not while
// a window of ours is still active, though, as when the panel hides: Qt sends what our windows
// asked for (the panel hidden, the clipboard written) only once the main thread is free again,
// and KWin, acting on the activation first, would then refuse that clipboard.
bool KWinWindowTracker::activate(const RunningApplication& application) {
    const std::optional<QString> id = listedWindows().idOf(application);
    if (!id)
        return false;
    if (windows->isActive(*id))
        return true;
    const std::optional<QByteArray> script = scriptFor(bus, kActivationScript);
    const bool ownWindowActive = windows->isOwnWindowActive();
    windows->requestActivation(*id);
    if (!script || !scripting.run(kActivationPlugin, *script))
        return false;
    return ownWindowActive || windows->waitUntilActive(*id, kActivationWait);
}
