#pragma once

#include <QString>
#include <QStringList>

// Fresh browser profiles for tests: no first-run pages, telemetry, updates or any connection of
// the browser's own.
class BrowserProfile {
public:
    // Writes a Firefox profile into `folder`, which it creates; false when it cannot.
    static bool writeFirefox(const QString& folder);
    // Chromium's flags for a profile in `folder`; the URL to open goes after them.
    static QStringList chromiumFlags(const QString& folder);
};
