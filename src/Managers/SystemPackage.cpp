#include "SystemPackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Seen through its real path: a link in /usr to a copy elsewhere is not the package's.
bool SystemPackage::installed(const QString& executablePath) {
    const QString real = QFileInfo(executablePath).canonicalFilePath();
    const QString path = real.isEmpty() ? QDir::cleanPath(executablePath) : real;
    return path.startsWith(QLatin1String("/usr/")) &&
           !path.startsWith(QLatin1String("/usr/local/"));
}

bool SystemPackage::installedThisProcess() {
    return installed(QCoreApplication::applicationFilePath());
}
