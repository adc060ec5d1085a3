#include "KWinWindowList.h"

#include "Platform/Wayland/KWinScripting.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QMutexLocker>

#include <algorithm>
#include <map>
#include <utility>

namespace {

std::optional<QString> nonEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

const QString KWinWindowList::path = QStringLiteral("/com/marblequill/KWinWindowList");
const QString KWinWindowList::interface = QStringLiteral("com.marblequill.KWinWindowList");

KWinWindowList::KWinWindowList(QString ownAppId, FirstReportHandler onFirstReport)
    : ownAppId(std::move(ownAppId))
    , onFirstReport(std::move(onFirstReport)) {}

std::optional<RunningApplication> KWinWindowList::lastForeignActive() const {
    QMutexLocker lock(&mutex);
    if (const Window* window = find(lastForeignId))
        return window->application;
    return std::nullopt;
}

std::vector<RunningApplication> KWinWindowList::applications() const {
    using Key = std::pair<std::optional<QString>, qint64>;
    const auto keyOf = [](const Window& window) {
        return Key{window.application.bundleIdentifier(), window.application.processIdentifier()};
    };
    QMutexLocker lock(&mutex);
    std::map<Key, const Window*> latest;
    for (const Window& window : windows) {
        const Window*& known = latest[keyOf(window)];
        if (!known || window.lastActivation > known->lastActivation)
            known = &window;
    }
    // In the order the applications' first windows appeared.
    std::vector<RunningApplication> result;
    for (const Window& window : windows) {
        if (const auto found = latest.find(keyOf(window)); found != latest.end()) {
            result.push_back(found->second->application);
            latest.erase(found);
        }
    }
    return result;
}

KWinWindowList::FirstReport
KWinWindowList::waitForFirstReport(std::chrono::milliseconds timeout) const {
    QMutexLocker lock(&mutex);
    const QDeadlineTimer deadline(timeout);
    while (firstReport.reporting == Reporting::awaited && changed.wait(&mutex, deadline)) {
    }
    return firstReport;
}

std::optional<QString> KWinWindowList::idOf(const RunningApplication& application) const {
    QMutexLocker lock(&mutex);
    const auto found = std::find_if(windows.begin(), windows.end(), [&](const Window& window) {
        return window.application.window() == application.window();
    });
    return found == windows.end() ? std::nullopt : std::optional<QString>(found->id);
}

bool KWinWindowList::isActive(const QString& id) const {
    QMutexLocker lock(&mutex);
    return activeId == id;
}

bool KWinWindowList::isOwnWindowActive() const {
    QMutexLocker lock(&mutex);
    const Window* active = find(activeId);
    return active && active->application.bundleIdentifier().value_or(QString()).compare(
                         ownAppId, Qt::CaseInsensitive) == 0;
}

void KWinWindowList::requestActivation(const QString& id) {
    QMutexLocker lock(&mutex);
    pendingActivation = id;
}

bool KWinWindowList::waitUntilActive(const QString& id, std::chrono::milliseconds timeout) const {
    QMutexLocker lock(&mutex);
    const QDeadlineTimer deadline(timeout);
    while (activeId != id && changed.wait(&mutex, deadline)) {
    }
    return activeId == id;
}

void KWinWindowList::windowAdded(const QString& id, const QString& resourceClass,
                                 const QString& caption, const QString& pid) {
    if (!isFromKWin() || id.isEmpty())
        return;
    QMutexLocker lock(&mutex);
    store(id, resourceClass, caption, pid);
    changed.wakeAll();
}

void KWinWindowList::windowActivated(const QString& id, const QString& resourceClass,
                                     const QString& caption, const QString& pid) {
    if (!isFromKWin())
        return;
    QMutexLocker lock(&mutex);
    activeId = id;
    if (!id.isEmpty()) {
        store(id, resourceClass, caption, pid);
        find(id)->lastActivation = ++activations;
        if (resourceClass.compare(ownAppId, Qt::CaseInsensitive) != 0)
            lastForeignId = id;
    }
    changed.wakeAll();
}

void KWinWindowList::windowRemoved(const QString& id) {
    if (!isFromKWin())
        return;
    QMutexLocker lock(&mutex);
    std::erase_if(windows, [&](const Window& window) { return window.id == id; });
    changed.wakeAll();
}

void KWinWindowList::windowsListed() {
    if (!isFromKWin())
        return;
    QMutexLocker lock(&mutex);
    settleFirstReport(Reporting::listed, {});
}

void KWinWindowList::scriptFailed(const QString& error) {
    if (!isFromKWin())
        return;
    QMutexLocker lock(&mutex);
    settleFirstReport(Reporting::failed, error);
}

void KWinWindowList::settleFirstReport(Reporting reporting, const QString& failure) {
    if (firstReport.reporting != Reporting::awaited)
        return;
    firstReport = {reporting, failure};
    changed.wakeAll();
    if (onFirstReport)
        onFirstReport(firstReport);
}

QString KWinWindowList::windowToActivate() {
    if (!isFromKWin())
        return {};
    QMutexLocker lock(&mutex);
    return std::exchange(pendingActivation, QString());
}

// Called on this object's thread while a call is delivered. Any client may send us a call, and
// the sender a call names is set by the bus itself: only KWin's own connection may tell us about
// its windows.
bool KWinWindowList::isFromKWin() const {
    if (!calledFromDBus())
        return false;
    const QDBusConnectionInterface* bus = connection().interface();
    return bus && message().service() == bus->serviceOwner(KWinScripting::service).value();
}

void KWinWindowList::store(const QString& id, const QString& resourceClass, const QString& caption,
                           const QString& pid) {
    bool pidValid = false;
    const qint64 processIdentifier = pid.toLongLong(&pidValid);
    Window* known = find(id);
    const RunningApplication application(nonEmpty(resourceClass), nonEmpty(caption),
                                         pidValid ? processIdentifier : -1,
                                         known ? known->application.window() : nextHandle++);
    if (known)
        known->application = application;
    else
        windows.push_back({id, application});
}

KWinWindowList::Window* KWinWindowList::find(const QString& id) {
    return const_cast<Window*>(std::as_const(*this).find(id));
}

const KWinWindowList::Window* KWinWindowList::find(const QString& id) const {
    if (id.isEmpty())
        return nullptr;
    const auto found = std::find_if(windows.begin(), windows.end(),
                                    [&](const Window& window) { return window.id == id; });
    return found == windows.end() ? nullptr : &*found;
}
