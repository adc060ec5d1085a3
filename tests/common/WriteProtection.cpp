#include "WriteProtection.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace {

bool canWrite(const QString& path) {
    if (!QFileInfo(path).isDir())
        return QFile(path).open(QIODevice::Append);
    QFile probe(path + QStringLiteral("/.write-probe"));
    const bool created = probe.open(QIODevice::WriteOnly);
    if (created)
        probe.remove();
    return created;
}

} // namespace

WriteProtection::WriteProtection(QStringList paths) {
    for (const QString& path : paths) {
        if (protect(path, true))
            protectedPaths.append(path);
        else
            allProtected = false;
    }
}

WriteProtection::~WriteProtection() {
    for (const QString& path : std::as_const(protectedPaths))
        protect(path, false);
}

bool WriteProtection::isEffective() const {
    for (const QString& path : protectedPaths) {
        if (canWrite(path))
            return false;
    }
    return allProtected;
}

bool WriteProtection::protect(const QString& path, bool on) {
    if (geteuid() == 0)
        return QProcess::execute(QStringLiteral("chattr"),
                                 {on ? QStringLiteral("+i") : QStringLiteral("-i"), path}) == 0;
    QFile::Permissions permissions = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    if (QFileInfo(path).isDir())
        permissions |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    if (!on)
        permissions |= QFile::WriteOwner;
    return QFile::setPermissions(path, permissions);
}
