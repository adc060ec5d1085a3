#include "UpdateAlertPresenter.h"

// The alert guesses whether a text is markup from what stands before its first line break, so
// words from the network (notes, addresses, the reasons that quote them) only ever follow a
// first line of ours: they are shown as they are, never as links.

namespace {
constexpr int downloadButton = 0;
const QStringList okButton{QStringLiteral("OK")};
const QString notOpened = QStringLiteral("Download address not opened");
} // namespace

UpdateAlertPresenter::UpdateAlertPresenter(AlertRunner runAlert, URLOpener openURL,
                                           bool installedBySystemPackage)
    : runAlert(std::move(runAlert))
    , openURL(std::move(openURL))
    , installedBySystemPackage(installedBySystemPackage) {}

void UpdateAlertPresenter::present(const UpdateCheckResult& result) const {
    const std::optional<int> chosen = runAlert(alertFor(result));
    if (result.kind() == UpdateCheckResult::Kind::UpdateAvailable && !installedBySystemPackage &&
        chosen == downloadButton)
        openDownload(result.feed()->downloadURL);
}

bool UpdateAlertPresenter::isOpenable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

Alert UpdateAlertPresenter::alertFor(const UpdateCheckResult& result) const {
    switch (result.kind()) {
    case UpdateCheckResult::Kind::UpToDate:
        return alert(Alert::Style::Informational, QStringLiteral("You're up to date!"),
                     QStringLiteral("Marblequill %1 is the newest version available.")
                             .arg(result.runningVersion()) +
                         packageNote(),
                     okButton);
    case UpdateCheckResult::Kind::UpdateAvailable:
        return updateAvailableAlert(result);
    case UpdateCheckResult::Kind::Failed:
        break;
    }
    return alert(Alert::Style::Warning, QStringLiteral("Update check failed"),
                 QStringLiteral("Marblequill could not find out whether a newer version "
                                "exists.") +
                     packageNote() + QStringLiteral("\n\n") + result.failureReason(),
                 okButton);
}

// Both versions passed the version syntax, so the first line holds no markup.
Alert UpdateAlertPresenter::updateAvailableAlert(const UpdateCheckResult& result) const {
    const UpdateFeed& feed = *result.feed();
    QString text = QStringLiteral("Marblequill %1 is now available; you have %2.")
                       .arg(feed.version.toString(), result.runningVersion()) +
                   packageNote();
    if (!feed.releaseNotes.isEmpty())
        text += QStringLiteral("\n\nRelease notes:\n") + feed.releaseNotes;
    return alert(Alert::Style::Informational,
                 QStringLiteral("A new version of Marblequill is available!"), text,
                 installedBySystemPackage
                     ? okButton
                     : QStringList{QStringLiteral("Download"), QStringLiteral("Later")});
}

QString UpdateAlertPresenter::packageNote() const {
    if (!installedBySystemPackage)
        return {};
    return QStringLiteral("\n\nThis copy was installed by the system's package manager, which "
                          "brings its updates.");
}

Alert UpdateAlertPresenter::alert(Alert::Style style, const QString& message,
                                  const QString& information, const QStringList& buttons) {
    Alert alert;
    alert.setAlertStyle(style);
    alert.setMessageText(message);
    alert.setInformativeText(information);
    for (const QString& title : buttons)
        alert.addButton(title);
    return alert;
}

void UpdateAlertPresenter::openDownload(const QUrl& url) const {
    const QString address = url.toDisplayString();
    if (!isOpenable(url)) {
        runAlert(alert(Alert::Style::Warning, notOpened,
                       QStringLiteral("Marblequill opens only http and https addresses.\n\nThe "
                                      "update feed gave: ") +
                           address,
                       okButton));
        return;
    }
    if (!openURL(url))
        runAlert(
            alert(Alert::Style::Warning, notOpened,
                  QStringLiteral("No application could open the download address.\n\n") + address,
                  okButton));
}
