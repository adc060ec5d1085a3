#include "BrowserProfile.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

// A fresh profile without first-run pages, telemetry or any connection of its own.
const QByteArray kFirefoxPreferences = R"(user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("startup.homepage_welcome_url", "");
user_pref("startup.homepage_welcome_url.additional", "");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.startup.firstrunSkipsHomepage", true);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("datareporting.policy.firstRunURL", "");
user_pref("datareporting.healthreport.uploadEnabled", false);
user_pref("toolkit.telemetry.enabled", false);
user_pref("toolkit.telemetry.unified", false);
user_pref("toolkit.telemetry.server", "");
user_pref("app.normandy.enabled", false);
user_pref("app.update.enabled", false);
user_pref("extensions.update.enabled", false);
user_pref("browser.safebrowsing.malware.enabled", false);
user_pref("browser.safebrowsing.phishing.enabled", false);
user_pref("browser.safebrowsing.downloads.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("browser.newtabpage.enabled", false);
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("browser.tabs.warnOnClose", false);
user_pref("toolkit.startup.max_resumed_crashes", -1);
)";

} // namespace

bool BrowserProfile::writeFirefox(const QString& folder) {
    QDir().mkpath(folder);
    QFile preferences(folder + QStringLiteral("/user.js"));
    return preferences.open(QIODevice::WriteOnly) &&
           preferences.write(kFirefoxPreferences) == kFirefoxPreferences.size();
}

QStringList BrowserProfile::chromiumFlags(const QString& folder) {
    QStringList flags{"--no-first-run", "--disable-background-networking",
                      "--disable-component-update", "--disable-sync", "--user-data-dir=" + folder};
    // Chromium will not start as root with its sandbox; users never run it so.
    if (geteuid() == 0)
        flags << "--no-sandbox";
    return flags;
}
