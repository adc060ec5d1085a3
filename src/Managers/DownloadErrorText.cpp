#include "DownloadErrorText.h"

QString DownloadErrorText::networkError(const QString& underlying) {
    return QStringLiteral("Network error: %1").arg(underlying);
}

QString DownloadErrorText::httpError(int statusCode) {
    return QStringLiteral("HTTP error: status code %1").arg(statusCode);
}

QString DownloadErrorText::noData() {
    return QStringLiteral("No data received from server");
}
