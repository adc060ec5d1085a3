#include "UpdateManager.h"

#include "EmojiDataManager.h"
#include "SystemPackage.h"
#include "UpdateAlertPresenter.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/HttpClient.h"
#include "Platform/Foundation/Log.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>

namespace {
const QString feedFileName = QStringLiteral("update.json");
} // namespace

UpdateManager::Environment UpdateManager::Environment::production() {
    const UpdateAlertPresenter presenter(modalAlertRunner(), &QDesktopServices::openUrl,
                                         SystemPackage::installedThisProcess());
    return Environment{
        .feedURL = feedURLBeside(EmojiDataManager::productionBaseURL()),
        .runningVersion = QCoreApplication::applicationVersion(),
        .presentResult =
            [presenter](const UpdateCheckResult& result) { presenter.present(result); },
    };
}

QString UpdateManager::updaterName() {
    return QStringLiteral("Marblequill Update Feed");
}

UpdateManager& UpdateManager::shared() {
    Q_ASSERT(Dispatch::isMainThread());
    static UpdateManager* instance = new UpdateManager(Environment::production());
    return *instance;
}

UpdateManager::UpdateManager(Environment environment, QObject* parent)
    : QObject(parent)
    , environment(std::move(environment)) {}

QUrl UpdateManager::feedURLBeside(const QUrl& catalogueURL) {
    QUrl url = catalogueURL;
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + feedFileName, QUrl::TolerantMode);
    return url;
}

void UpdateManager::checkForUpdates() {
    if (userCheckRunning)
        return;
    userCheckRunning = true;
    QPointer<UpdateManager> self(this);
    checkForUpdates([self](const UpdateCheckResult& result) {
        // The alert is modal: shown from a turn of its own, not from inside the network reply.
        Dispatch::mainAsync([self, result] {
            if (!self)
                return;
            self->environment.presentResult(result);
            self->userCheckRunning = false;
        });
    });
}

void UpdateManager::checkForUpdates(CheckCompletion completion) {
    if (!SemanticVersion::parse(environment.runningVersion)) {
        const UpdateCheckResult result =
            failure(QStringLiteral("The running version \"%1\" is not a version number.")
                        .arg(environment.runningVersion));
        Dispatch::mainAsync([completion, result] { completion(result); });
        return;
    }
    // Every check is one the user asked for: its answer must be the server's, never a copy
    // that the cache guesses is still fresh. The client drops the completion once this manager
    // is gone.
    HttpClient::shared().get(
        HttpRequest{.url = environment.feedURL,
                    .timeoutMs = environment.timeoutMs,
                    .maxBodyBytes = std::nullopt,
                    .bypassCache = true},
        this, [this, completion](const HttpResponse& response) { completion(resultOf(response)); });
}

UpdateCheckResult UpdateManager::resultOf(const HttpResponse& response) const {
    const QString address = environment.feedURL.toDisplayString();
    if (response.transportError)
        return failure(QStringLiteral("The update feed at %1 could not be reached: %2.")
                           .arg(address, *response.transportError));
    if (response.isHttp && response.statusCode != 200)
        return failure(QStringLiteral("The update feed at %1 answered with HTTP status %2.")
                           .arg(address)
                           .arg(response.statusCode));
    const auto feed = UpdateFeed::decode(response.body);
    if (!feed.isSuccess())
        return failure(
            QStringLiteral("The update feed at %1 is malformed: %2.").arg(address, feed.error()));
    const SemanticVersion running = *SemanticVersion::parse(environment.runningVersion);
    if (feed.value().version > running)
        return UpdateCheckResult::updateAvailable(environment.runningVersion, feed.value());
    return UpdateCheckResult::upToDate(environment.runningVersion, feed.value());
}

UpdateCheckResult UpdateManager::failure(const QString& reason) const {
    Log::line(QStringLiteral("UpdateManager: Update check failed: ") + reason);
    return UpdateCheckResult::failed(environment.runningVersion, reason);
}
