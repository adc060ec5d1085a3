#include "Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString Bundle::bundlePath() { return QCoreApplication::applicationDirPath(); }

QString Bundle::resourcesDirectory() {
    return QDir::cleanPath(bundlePath() + QStringLiteral("/../share/marblequill"));
}

std::optional<QString> Bundle::resourcePath(const QString& name, const QString& type) {
    const QString path = resourcesDirectory() + QLatin1Char('/') + name + QLatin1Char('.') + type;
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}
