#pragma once

#include <QString>

#include <optional>

// The RemoteDesktop portal's restore token: handed to the next session, it resumes the
// permission the user granted without asking again. The portal takes each token once and hands
// out a new one. It is a credential: kept in a file of the settings folder that only its user
// can read, and never logged.
class RemoteDesktopRestoreToken {
public:
    static QString path();
    // Absent when none is stored.
    static std::optional<QString> load();
    // Replaces the stored token; false when it could not be written.
    static bool store(const QString& token);
    static void drop();
};
