#include "RemoteDesktopRestoreToken.h"

#include "Platform/Foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString RemoteDesktopRestoreToken::path() {
    return QFileInfo(UserDefaults::standard().fileName()).absolutePath() +
           QStringLiteral("/remote-desktop-token");
}

std::optional<QString> RemoteDesktopRestoreToken::load() {
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString token = QString::fromUtf8(file.readAll()).trimmed();
    if (token.isEmpty())
        return std::nullopt;
    return token;
}

// The file is user-only before the token is written into it, and replaces the old one whole.
bool RemoteDesktopRestoreToken::store(const QString& token) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QSaveFile file(path());
    return file.open(QIODevice::WriteOnly) &&
           file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
           file.write(token.toUtf8()) >= 0 && file.commit();
}

void RemoteDesktopRestoreToken::drop() {
    QFile::remove(path());
}
