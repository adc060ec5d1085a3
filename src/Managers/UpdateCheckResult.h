#pragma once

#include "UpdateFeed.h"

#include <QString>

#include <optional>

// What one update check found out.
class UpdateCheckResult {
public:
    enum class Kind { UpToDate, UpdateAvailable, Failed };

    // The feed names the running version or an older one.
    static UpdateCheckResult upToDate(const QString& runningVersion, const UpdateFeed& feed) {
        return UpdateCheckResult(Kind::UpToDate, runningVersion, feed, {});
    }
    static UpdateCheckResult updateAvailable(const QString& runningVersion,
                                             const UpdateFeed& feed) {
        return UpdateCheckResult(Kind::UpdateAvailable, runningVersion, feed, {});
    }
    static UpdateCheckResult failed(const QString& runningVersion, const QString& reason) {
        return UpdateCheckResult(Kind::Failed, runningVersion, std::nullopt, reason);
    }

    Kind kind() const { return resultKind; }
    QString runningVersion() const { return running; }
    // The feed as read; absent when the check failed.
    const std::optional<UpdateFeed>& feed() const { return latest; }
    // Why the check failed, a sentence for the user; empty otherwise.
    QString failureReason() const { return reason; }

private:
    UpdateCheckResult(Kind kind, QString runningVersion, std::optional<UpdateFeed> feed,
                      QString reason)
        : resultKind(kind)
        , running(std::move(runningVersion))
        , latest(std::move(feed))
        , reason(std::move(reason)) {}

    Kind resultKind;
    QString running;
    std::optional<UpdateFeed> latest;
    QString reason;
};
