#pragma once

#include "UpdateCheckResult.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

struct HttpResponse;

// The application's updater: reads the update feed beside the catalogue and compares it with
// the running version. It never downloads or installs anything itself; a newer version is
// offered through its download address. Bound to the main thread.
class UpdateManager : public QObject {
    Q_OBJECT
public:
    // Called on the main thread, always later than the call that started the check.
    using CheckCompletion = std::function<void(const UpdateCheckResult& result)>;

    struct Environment {
        QUrl feedURL;
        QString runningVersion;
        int timeoutMs = 30 * 1000;
        // Shows the result of a check that the user asked for.
        CheckCompletion presentResult;

        // The feed beside the production catalogue, this process's version, the desktop's alerts.
        static Environment production();
    };

    // The name of the update mechanism, as the launch log gives it.
    static QString updaterName();
    static UpdateManager& shared();
    explicit UpdateManager(Environment environment, QObject* parent = nullptr);

    // "update.json" in the catalogue folder at `catalogueURL`.
    static QUrl feedURLBeside(const QUrl& catalogueURL);
    QUrl feedURL() const { return environment.feedURL; }

    // The check behind "Check for Updates...": reads the feed and presents the result. While one
    // such check runs, further requests are ignored, so one click gives one answer.
    void checkForUpdates();
    bool isUserCheckRunning() const { return userCheckRunning; }

    // Reads the feed and compares it with the running version; presents nothing.
    void checkForUpdates(CheckCompletion completion);

private:
    UpdateCheckResult resultOf(const HttpResponse& response) const;
    UpdateCheckResult failure(const QString& reason) const;

    Environment environment;
    bool userCheckRunning = false;
};
