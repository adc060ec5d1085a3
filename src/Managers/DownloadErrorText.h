#pragma once

#include <QString>

// The descriptions that manifest and image downloads share.
struct DownloadErrorText {
    static QString networkError(const QString& underlying);
    static QString httpError(int statusCode);
    static QString noData();
};
