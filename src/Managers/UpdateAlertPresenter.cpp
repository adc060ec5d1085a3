#include "UpdateAlertPresenter.h"

namespace {
constexpr int downloadButton = 0;
const QString okTitle = QStringLiteral("OK");
} // namespace

UpdateAlertPresenter::UpdateAlertPresenter(AlertRunner runAlert, URLOpener openURL)
    : runAlert(std::move(runAlert))
    , openURL(std::move(openURL)) {}

void UpdateAlertPresenter::present(const UpdateCheckResult& result) const {
    const std::optional<int> chosen = runAlert(alertFor(result));
    if (result.kind() == UpdateCheckResult::Kind::UpdateAvailable && chosen == downloadButton)
        openDownload(result.feed()->downloadURL);
}

bool UpdateAlertPresenter::isOpenable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

AlertContent UpdateAlertPresenter::alertFor(const UpdateCheckResult& result) {
    switch (result.kind()) {
    case UpdateCheckResult::Kind::UpToDate:
        return {AlertContent::Style::Informational,
                QStringLiteral("You're up to date!"),
                QStringLiteral("Marblequill %1 is the newest version available.")
                    .arg(result.runningVersion()),
                {okTitle}};
    case UpdateCheckResult::Kind::UpdateAvailable:
        return updateAvailableAlert(result);
    case UpdateCheckResult::Kind::Failed:
        break;
    }
    return {AlertContent::Style::Warning,
            QStringLiteral("Update check failed"),
            result.failureReason(),
            {okTitle}};
}

AlertContent UpdateAlertPresenter::updateAvailableAlert(const UpdateCheckResult& result) {
    const UpdateFeed& feed = *result.feed();
    QString text = QStringLiteral("Marblequill %1 is now available; you have %2.")
                       .arg(feed.version.toString(), result.runningVersion());
    if (!feed.releaseNotes.isEmpty())
        text += QStringLiteral("\n\nRelease notes:\n") + feed.releaseNotes;
    return {AlertContent::Style::Informational,
            QStringLiteral("A new version of Marblequill is available!"),
            text,
            {QStringLiteral("Download"), QStringLiteral("Later")}};
}

AlertContent UpdateAlertPresenter::notOpenedAlert(const QString& explanation) {
    return {AlertContent::Style::Warning,
            QStringLiteral("Download address not opened"),
            explanation,
            {okTitle}};
}

void UpdateAlertPresenter::openDownload(const QUrl& url) const {
    const QString address = url.toDisplayString();
    if (!isOpenable(url)) {
        runAlert(notOpenedAlert(
            QStringLiteral("Marblequill opens only http and https addresses; the update feed "
                           "gave \"%1\".")
                .arg(address)));
        return;
    }
    if (!openURL(url))
        runAlert(notOpenedAlert(QStringLiteral("No application could open %1.").arg(address)));
}
