#include "Paths.h"

#include <QStandardPaths>

namespace {
std::optional<QString> writable(QStandardPaths::StandardLocation location) {
    const QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
} // namespace

std::optional<QString> Paths::applicationSupport() {
    return writable(QStandardPaths::GenericDataLocation);
}

std::optional<QString> Paths::caches() { return writable(QStandardPaths::GenericCacheLocation); }
