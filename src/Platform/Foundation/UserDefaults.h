#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

// The per-user preference store (~/.config/Marblequill/Marblequill.conf), in Qt's INI syntax.
// Every write is synced to disk at once so that a crash right after it loses nothing, and
// changes only the lines of the keys it sets or removes: the user's comments and hand edits
// stay. Another process's changes made meanwhile are read in before each write.
class UserDefaults {
public:
    static UserDefaults& standard();

    QVariant object(const QString& key) const;
    void set(const QString& key, const QVariant& value);
    void remove(const QString& key);
    bool synchronize();
    // The settings file's path.
    QString fileName() const { return settings->fileName(); }

    // Reads the file again, taking in changes that another process made meanwhile.
    void reload();

private:
    UserDefaults();

    std::unique_ptr<QSettings> settings;
};
