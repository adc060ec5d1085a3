#include "IconTheme.h"

#include <QIcon>
#include <QStandardPaths>

namespace {

const QString adwaita = QStringLiteral("Adwaita");
const QString bareTheme = QStringLiteral("hicolor");

bool isBare(const QString& theme) {
    return theme.isEmpty() || theme == bareTheme;
}

// Platforms without desktop integration search only Qt's resources.
void addXdgIconFolders() {
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList folders =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                  QStandardPaths::LocateDirectory);
    for (const QString& folder : folders) {
        if (!paths.contains(folder))
            paths.append(folder);
    }
    QIcon::setThemeSearchPaths(paths);
}

} // namespace

void IconTheme::installFallback() {
    addXdgIconFolders();
    if (isBare(QIcon::themeName()))
        QIcon::setThemeName(adwaita);
    else if (isBare(QIcon::fallbackThemeName()))
        QIcon::setFallbackThemeName(adwaita);
}
