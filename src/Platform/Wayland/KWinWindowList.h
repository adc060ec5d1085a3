#pragma once

#include "Platform/Desktop/RunningApplication.h"

#include <QDBusContext>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <chrono>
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

    // `ownAppId` is our windows' resource class: they never count as the frontmost application.
    explicit KWinWindowList(QString ownAppId);

    // The application whose window was active last, ours aside, while that window is open.
    std::optional<RunningApplication> lastForeignActive() const;
    // Each application once, by its most recently active window, in the order they appeared.
    std::vector<RunningApplication> applications() const;
    bool waitUntilListed(std::chrono::milliseconds timeout) const;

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
    Q_SCRIPTABLE QString windowToActivate();

private:
    struct Window {
        QString id;
        RunningApplication application;
        quint64 lastActivation = 0;
    };

    bool isFromKWin() const;
    // The caller holds the mutex.
    void store(const QString& id, const QString& resourceClass, const QString& caption,
               const QString& pid);
    Window* find(const QString& id);
    const Window* find(const QString& id) const;

    const QString ownAppId;
    mutable QMutex mutex;
    mutable QWaitCondition changed;
    std::vector<Window> windows;
    QString activeId;
    QString lastForeignId;
    QString pendingActivation;
    quint64 activations = 0;
    quint64 nextHandle = 1;
    bool listed = false;
};
