#include "InstallLocationChecker.h"

#include "SystemPackage.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/statvfs.h>

namespace {

constexpr int openFolderButton = 0;

} // namespace

InstallLocationChecker::Environment InstallLocationChecker::Environment::production() {
    return Environment{
        .applicationPath = QCoreApplication::applicationFilePath(),
        .installedBySystemPackage = SystemPackage::installedThisProcess(),
        .isReadOnly = &isOnReadOnlyFileSystem,
        .runAlert = modalAlertRunner(),
        .openURL = &QDesktopServices::openUrl,
        .applicationsFolder = QDir::homePath() + QStringLiteral("/Applications"),
        .itemToMove = InstallLocationChecker::itemToMove(QCoreApplication::applicationFilePath(),
                                                         qEnvironmentVariable("APPIMAGE")),
    };
}

void InstallLocationChecker::checkInstallLocation() {
    checkInstallLocation(Environment::production());
}

void InstallLocationChecker::checkInstallLocation(const Environment& environment) {
    if (UserDefaults::standard().object(alertShownKey()).toBool())
        return;
    if (environment.installedBySystemPackage)
        return;
    // An unknown answer counts as writable: the check runs again at the next launch.
    if (!environment.isReadOnly(environment.applicationPath).value_or(false))
        return;
    // Advice to move to a place this check refuses would be no help: asked again next time.
    if (isPlaceOnReadOnlyFileSystem(environment.applicationsFolder, environment.isReadOnly)
            .value_or(true)) {
        Log::line(QStringLiteral("InstallLocationChecker: No writable place to move to: ") +
                  environment.applicationsFolder);
        return;
    }
    // Stored first: quitting while the alert is open must not bring it back.
    UserDefaults::standard().set(alertShownKey(), true);
    showMoveToApplicationsAlert(environment);
}

void InstallLocationChecker::showMoveToApplicationsAlert(const Environment& environment) {
    if (environment.runAlert(moveToApplicationsAlert(environment.itemToMove)) == openFolderButton)
        openApplicationsFolder(environment);
}

// An AppImage runs its executable from a read-only mount of itself, which its runtime names in
// APPIMAGE: the image carries everything. A bare executable moved on its own would lose its
// share/ folder, and with it the configured data service, so the whole folder goes.
QString InstallLocationChecker::itemToMove(const QString& executablePath, const QString& appImage) {
    if (!appImage.isEmpty())
        return QFileInfo(appImage).fileName();
    const QFileInfo executable(executablePath);
    const QDir prefix(executable.absolutePath() + QStringLiteral("/.."));
    if (QFileInfo(prefix.filePath(QStringLiteral("share/marblequill"))).isDir())
        return QStringLiteral("the folder \"%1\" (with its bin and share folders inside)")
            .arg(QFileInfo(prefix.absolutePath()).fileName());
    return executable.fileName();
}

std::optional<bool> InstallLocationChecker::isOnReadOnlyFileSystem(const QString& path) {
    struct statvfs info {};
    if (statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return (info.f_flag & ST_RDONLY) != 0;
}

std::optional<bool> InstallLocationChecker::isPlaceOnReadOnlyFileSystem(
    const QString& path, const std::function<std::optional<bool>(const QString&)>& isReadOnly) {
    QFileInfo place(QDir::cleanPath(path));
    while (!place.exists() && !place.isRoot())
        place = QFileInfo(place.absolutePath());
    return isReadOnly(place.absoluteFilePath());
}

// The file name stands after the first line, where the alert never takes it for markup.
Alert InstallLocationChecker::moveToApplicationsAlert(const QString& itemToMove) {
    Alert alert;
    alert.setAlertStyle(Alert::Style::Informational);
    alert.setMessageText(QStringLiteral("Move to Applications Folder?"));
    alert.setInformativeText(
        QStringLiteral("Marblequill is running from a read-only location (like a disk image). "
                       "For updates to work, please move the app to your "
                       "~/Applications folder.\n\nTo do this:\n1. Quit Marblequill\n2. Drag %1 "
                       "to your ~/Applications folder\n3. Relaunch from ~/Applications")
            .arg(itemToMove));
    alert.addButton(QStringLiteral("Open Applications Folder"));
    alert.addButton(QStringLiteral("Later"));
    return alert;
}

// The folder is the user's own, so it may not exist yet.
void InstallLocationChecker::openApplicationsFolder(const Environment& environment) {
    if (!QDir().mkpath(environment.applicationsFolder)) {
        Log::line(QStringLiteral("InstallLocationChecker: Failed to create ") +
                  environment.applicationsFolder);
        return;
    }
    if (!environment.openURL(QUrl::fromLocalFile(environment.applicationsFolder)))
        Log::line(QStringLiteral("InstallLocationChecker: No file manager opened ") +
                  environment.applicationsFolder);
}
