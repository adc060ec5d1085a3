#include "OSVersion.h"

#include <QRegularExpression>

#include <sys/utsname.h>

OSVersion OSVersion::current() {
    utsname names{};
    if (uname(&names) != 0)
        return {};
    return parse(QString::fromLocal8Bit(names.release));
}

QString OSVersion::systemName() { return QStringLiteral("Linux"); }

OSVersion OSVersion::parse(const QString& release) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const auto match = pattern.match(release);
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
}

QString OSVersion::toString() const {
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}
