#include "UpdateFeedCheck.h"

#include "Managers/UpdateManager.h"
#include "Platform/Foundation/Log.h"

#include <QEventLoop>

#include <optional>

namespace {

const QString name = QStringLiteral("Update feed");

SelfCheckResult resultFor(const UpdateCheckResult& result) {
    switch (result.kind()) {
    case UpdateCheckResult::Kind::UpToDate:
        return {name,
                true,
                false,
                QStringLiteral("it answers: %1 is the newest version").arg(result.runningVersion()),
                {}};
    case UpdateCheckResult::Kind::UpdateAvailable:
        return {name,
                true,
                false,
                QStringLiteral("it answers: %1 is available; this is %2")
                    .arg(result.feed()->version.toString(), result.runningVersion()),
                {}};
    case UpdateCheckResult::Kind::Failed:
        break;
    }
    return {name, false, false,
            result.failureReason() + QStringLiteral(" \"Check for Updates...\" says so too"),
            QStringLiteral("put update.json beside the catalogue that the data service serves "
                           "(see packaging/README.md)")};
}

} // namespace

SelfCheckResult UpdateFeedCheck::run(const QUrl& feedURL, const QString& runningVersion,
                                     std::chrono::milliseconds timeout) {
    UpdateManager manager(UpdateManager::Environment{
        .feedURL = feedURL,
        .runningVersion = runningVersion,
        .timeoutMs = static_cast<int>(timeout.count()),
        .presentResult = {},
    });
    std::optional<UpdateCheckResult> found;
    QEventLoop loop;
    // The manager logs a failure; here it is this line's answer.
    Log::setSink([](const QString&) {});
    manager.checkForUpdates([&](const UpdateCheckResult& result) {
        found = result;
        loop.quit();
    });
    loop.exec();
    Log::setSink({});
    return resultFor(*found);
}
