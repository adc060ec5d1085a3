#pragma once

#include <QStringList>

// Makes files and folders unwritable for this process and the ones it starts, even when it runs
// as root, for whom permissions change nothing: as root they are made immutable (chattr +i),
// otherwise read-only. Undone when this object goes, so that temporary folders can be removed.
class WriteProtection {
public:
    explicit WriteProtection(QStringList paths);
    ~WriteProtection();
    WriteProtection(const WriteProtection&) = delete;
    WriteProtection& operator=(const WriteProtection&) = delete;

    // True when writing to every path (a new file in a folder) does fail; false where the file
    // system or the process's rights do not allow protecting them.
    bool isEffective() const;

private:
    static bool protect(const QString& path, bool on);

    QStringList protectedPaths;
    bool allProtected = true;
};
