#pragma once

#include "AlertRunner.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Warns once per user when the application runs from a file system mounted read-only (a
// mounted AppImage, read-only media), where it cannot be updated, and offers to open
// ~/Applications, a place this check accepts. A copy of the system's package manager is updated
// by it and never warned. Main thread only; the alert is modal.
class InstallLocationChecker {
public:
    struct Environment {
        QString applicationPath;
        bool installedBySystemPackage = false;
        // Whether the file system holding `path` is read-only; absent when unknown.
        std::function<std::optional<bool>(const QString& path)> isReadOnly;
        AlertRunner runAlert;
        // Opens a folder in the desktop's file manager.
        std::function<bool(const QUrl& folder)> openURL;
        QString applicationsFolder;
        // What the user moves, as the alert names it (see itemToMove).
        QString itemToMove;

        static Environment production();
    };

    // The preference that records that the alert has been shown.
    static QString alertShownKey() { return QStringLiteral("hasShownInstallLocationAlert"); }

    static void checkInstallLocation();
    static void checkInstallLocation(const Environment& environment);
    static void showMoveToApplicationsAlert(const Environment& environment);

    // What to move so that the copy still works afterwards: the AppImage when `appImage` names
    // one; the folder that holds bin/ and share/marblequill/ (the configuration and the
    // catalogue) when the executable keeps its resources beside it; else the executable.
    static QString itemToMove(const QString& executablePath, const QString& appImage);

    // The read-only flag of the file system mounted where `path` lives; absent when `path`
    // cannot be looked at.
    static std::optional<bool> isOnReadOnlyFileSystem(const QString& path);
    // The same for a place that may not exist yet: the file system of its nearest existing
    // folder.
    static std::optional<bool> isPlaceOnReadOnlyFileSystem(
        const QString& path, const std::function<std::optional<bool>(const QString&)>& isReadOnly);

private:
    static Alert moveToApplicationsAlert(const QString& itemToMove);
    static void openApplicationsFolder(const Environment& environment);
};
