#pragma once

#include "AlertContent.h"
#include "UpdateCheckResult.h"

#include <QUrl>

#include <functional>

// Tells the user what an update check found, and opens the download address when asked to.
class UpdateAlertPresenter {
public:
    // Opens an address in the desktop's browser; false when nothing could open it.
    using URLOpener = std::function<bool(const QUrl& url)>;

    UpdateAlertPresenter(AlertRunner runAlert, URLOpener openURL);

    void present(const UpdateCheckResult& result) const;

    // Only web addresses leave the application: a feed must not start other programs.
    static bool isOpenable(const QUrl& url);

private:
    static AlertContent alertFor(const UpdateCheckResult& result);
    static AlertContent updateAvailableAlert(const UpdateCheckResult& result);
    static AlertContent notOpenedAlert(const QString& explanation);
    void openDownload(const QUrl& url) const;

    AlertRunner runAlert;
    URLOpener openURL;
};
