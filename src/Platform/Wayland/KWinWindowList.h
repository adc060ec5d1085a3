#pragma once

#include "Platform/Desktop/RunningApplication.h"

#include <QDBusContext>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// KWin's windows as our script inside KWin reports them over the session bus: each window's
// application and which window is active. Anyone on the bus may call this object; only calls
// from the connection that owns org.kde.KWin count. It lives on a thread of its own, so reports
// keep arriving while the main thread waits for one; every public function is thread-safe.
class KWinWindowList : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.marblequill.KWinWindowList")
public:
    static const QString path;
    static const QString interface;

    // What the script has said of itself: nothing yet, every window listed, or that it failed.
    enum class Reporting { awaited, listed, failed };
    struct FirstReport {
        Reporting reporting = Reporting::awaited;
        // KWin's error, when the script failed.
        QString failure;
    };
    // Runs once, on this object's thread, when the script first says how it went.
    using FirstReportHandler = std::function<void(const FirstReport&)>;

    // `ownAppId` is our windows' resource class: they never count as the frontmost application.
    explicit KWinWindowList(QString ownAppId, FirstReportHandler onFirstReport = {});

    // The application whose window was active last, ours aside, while that window is open.
    std::optional<RunningApplication> lastForeignActive() const;
    // Each application once, by its most recently active window, in the order they appeared.
    std::vector<RunningApplication> applications() const;
    // What the script said first, once it has said it or `timeout` has passed.
    FirstReport waitForFirstReport(std::chrono::milliseconds timeout) const;

    // KWin's id of the window behind `application`, while it is open.
    std::optional<QString> idOf(const RunningApplication& application) const;
    bool isActive(const QString& id) const;
    // Whether KWin's active window is one of ours.
    bool isOwnWindowActive() const;
    // What windowToActivate answers from now on.
    void requestActivation(const QString& id);
    bool waitUntilActive(const QString& id, std::chrono::milliseconds timeout) const;

public slots:
    // Arguments are strings, as KWin's scripts hand any value over; an empty id is no window.
    Q_SCRIPTABLE void windowAdded(const QString& id, const QString& resourceClass,
                                  const QString& caption, const QString& pid);
    Q_SCRIPTABLE void windowActivated(const QString& id, const QString& resourceClass,
                                      const QString& caption, const QString& pid);
    Q_SCRIPTABLE void windowRemoved(const QString& id);
    Q_SCRIPTABLE void windowsListed();
    // The script met an error (an API this KWin does not have) and reports no more.
    Q_SCRIPTABLE void scriptFailed(const QString& error);
    Q_SCRIPTABLE QString windowToActivate();

private:
    struct Window {
        QString id;
        RunningApplication application;
        quint64 lastActivation = 0;
    };

    bool isFromKWin() const;
    // The caller holds the mutex.
    void settleFirstReport(Reporting reporting, const QString& failure);
    // The caller holds the mutex.
    void store(const QString& id, const QString& resourceClass, const QString& caption,
               const QString& pid);
    Window* find(const QString& id);
    const Window* find(const QString& id) const;

    const QString ownAppId;
    const FirstReportHandler onFirstReport;
    mutable QMutex mutex;
    mutable QWaitCondition changed;
    std::vector<Window> windows;
    QString activeId;
    QString lastForeignId;
    QString pendingActivation;
    quint64 activations = 0;
    quint64 nextHandle = 1;
    FirstReport firstReport;
};
