#include "KWinWindowTracker.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Wayland/KWinWindowList.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const QString kReportingPlugin = QStringLiteral("marblequill-window-reports");
const QString kActivationPlugin = QStringLiteral("marblequill-activation");
// The self-check's own, so that the running picker's script stays.
const QString kCheckPlugin = QStringLiteral("marblequill-check-reports");
// The reports of the windows open at start-up take a few milliseconds, and a script that fails
// says so as fast; a KWin that does not run it at all must not hold up the first look for long,
// nor any later one.
constexpr std::chrono::milliseconds kListingWait{1000};
// How long the check's wait for a report lets the main thread's events wait in turn.
constexpr std::chrono::milliseconds kCheckSlice{20};
// When a script that has not reported by then is told of in the log.
constexpr std::chrono::milliseconds kReportDeadline{3000};
// KWin activates a window within a few milliseconds.
constexpr std::chrono::milliseconds kActivationWait{500};

// Every value goes over as a string, so that our slots' signatures match whatever D-Bus type
// KWin makes of a script's value. KWin 6 renamed the scripting API's clients to windows; a
// script that uses a name its KWin lacks still loads, so each name is looked up, KWin 6's first.
const char* const kCommonScript = R"js(
const service = "%1";
const path = "%2";
const iface = "%3";
function idOf(window) {
    return String(window.internalId);
}
function windowList() {
    return workspace.windowList ? workspace.windowList() : workspace.clientList();
}
const activeName = workspace.activeWindow !== undefined ? "activeWindow" : "activeClient";
)js";

// The list comes last: it tells us that the script has run through.
const char* const kReportingScript = R"js(
function report(method, window) {
    if (window)
        callDBus(service, path, iface, method, idOf(window), String(window.resourceClass),
                 String(window.caption), String(window.pid));
    else
        callDBus(service, path, iface, method, "", "", "", "");
}
function follow(kwin6, kwin5, handler) {
    (workspace[kwin6] || workspace[kwin5]).connect(handler);
}
try {
    const windows = windowList();
    for (let i = 0; i < windows.length; ++i)
        report("windowAdded", windows[i]);
    report("windowActivated", workspace[activeName]);
    follow("windowAdded", "clientAdded", function (window) { report("windowAdded", window); });
    follow("windowActivated", "clientActivated",
           function (window) { report("windowActivated", window); });
    follow("windowRemoved", "clientRemoved", function (window) {
        callDBus(service, path, iface, "windowRemoved", idOf(window));
    });
    callDBus(service, path, iface, "windowsListed");
} catch (error) {
    callDBus(service, path, iface, "scriptFailed", String(error));
}
)js";

// The window's id comes from us over the bus, never through the script's text.
const char* const kActivationScript = R"js(
callDBus(service, path, iface, "windowToActivate", function (id) {
    const windows = windowList();
    for (let i = 0; i < windows.length; ++i) {
        if (idOf(windows[i]) === id)
            workspace[activeName] = windows[i];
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

void logFirstReport(const KWinWindowList::FirstReport& report) {
    if (report.reporting == KWinWindowList::Reporting::listed)
        Log::line(
            QStringLiteral("[Marblequill] Following the active window through KWin's scripting"));
    else
        Log::line(QStringLiteral("[Marblequill] KWin's scripting failed to report the active "
                                 "window: %1")
                      .arg(report.failure));
}

} // namespace

std::unique_ptr<KWinWindowTracker> KWinWindowTracker::start(const QString& ownAppId) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!KWinScripting::isAvailable(bus))
        return nullptr;
    std::unique_ptr<KWinWindowTracker> tracker(
        new KWinWindowTracker(bus, ownAppId, kReportingPlugin, logFirstReport));
    // A script left behind by an earlier run that ended abruptly.
    tracker->scripting.unload(kActivationPlugin);
    if (!tracker->startReporting()) {
        Log::line(QStringLiteral("[Marblequill] KWin did not take the script that reports its "
                                 "active window"));
        return nullptr;
    }
    Dispatch::after(kReportDeadline.count() / 1000.0,
                    [windows = std::weak_ptr<const KWinWindowList>(tracker->windows)] {
                        const auto list = windows.lock();
                        if (list &&
                            list->waitForFirstReport(std::chrono::milliseconds(0)).reporting ==
                                KWinWindowList::Reporting::awaited)
                            Log::line(QStringLiteral("[Marblequill] KWin has not run the script "
                                                     "that reports its active window"));
                    });
    return tracker;
}

std::optional<KWinWindowList::FirstReport>
KWinWindowTracker::tryReporting(const QString& ownAppId, std::chrono::milliseconds timeout) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!KWinScripting::isAvailable(bus))
        return std::nullopt;
    KWinWindowTracker tracker(bus, ownAppId, kCheckPlugin, {});
    if (!tracker.startReporting())
        return std::nullopt;
    // The bus's answers to the report's checks of its sender come through the main thread's
    // events: they keep running while the check waits.
    const QDeadlineTimer deadline(timeout);
    KWinWindowList::FirstReport report;
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(kCheckSlice.count()));
        report = tracker.windows->waitForFirstReport(kCheckSlice);
    } while (report.reporting == KWinWindowList::Reporting::awaited && !deadline.hasExpired());
    return report;
}

KWinWindowTracker::KWinWindowTracker(QDBusConnection bus, const QString& ownAppId,
                                     QString reportingPlugin,
                                     KWinWindowList::FirstReportHandler onFirstReport)
    : bus(bus)
    , scripting(bus, scriptFolder())
    , reportingPlugin(std::move(reportingPlugin))
    , windows(std::make_shared<KWinWindowList>(ownAppId, std::move(onFirstReport))) {
    thread.setObjectName(QStringLiteral("KWin window reports"));
    windows->moveToThread(&thread);
    thread.start();
}

KWinWindowTracker::~KWinWindowTracker() {
    scripting.unload(reportingPlugin);
    scripting.unload(kActivationPlugin);
    bus.unregisterObject(KWinWindowList::path);
    thread.quit();
    thread.wait();
}

bool KWinWindowTracker::startReporting() {
    const std::optional<QByteArray> script = scriptFor(bus, kReportingScript);
    return script &&
           bus.registerObject(KWinWindowList::path, windows.get(),
                              QDBusConnection::ExportScriptableSlots) &&
           scripting.run(reportingPlugin, *script);
}

const KWinWindowList& KWinWindowTracker::listedWindows() const {
    if (!listingAwaited) {
        (void)windows->waitForFirstReport(kListingWait);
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
