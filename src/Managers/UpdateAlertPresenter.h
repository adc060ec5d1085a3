#pragma once

#include "AlertRunner.h"
#include "UpdateCheckResult.h"

#include <QUrl>

#include <functional>

// Tells the user what an update check found, and opens the download address when asked to. A
// copy of the system's package manager is updated by it: its alerts say so and offer no
// download.
class UpdateAlertPresenter {
public:
    // Opens an address in the desktop's browser; false when nothing could open it.
    using URLOpener = std::function<bool(const QUrl& url)>;

    UpdateAlertPresenter(AlertRunner runAlert, URLOpener openURL, bool installedBySystemPackage);

    void present(const UpdateCheckResult& result) const;

    // Only web addresses leave the application: a feed must not start other programs.
    static bool isOpenable(const QUrl& url);

private:
    Alert alertFor(const UpdateCheckResult& result) const;
    Alert updateAvailableAlert(const UpdateCheckResult& result) const;
    // The sentence a packaged copy's alerts add after their first line, with its break.
    QString packageNote() const;
    static Alert alert(Alert::Style style, const QString& message, const QString& information,
                       const QStringList& buttons);
    void openDownload(const QUrl& url) const;

    AlertRunner runAlert;
    URLOpener openURL;
    bool installedBySystemPackage;
};
