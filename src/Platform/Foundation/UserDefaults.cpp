#include "UserDefaults.h"

namespace {
const QString kOrganization = QStringLiteral("Marblequill");
const QString kApplication = QStringLiteral("Marblequill");
} // namespace

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults;
    return defaults;
}

UserDefaults::UserDefaults() { reload(); }

void UserDefaults::reload() {
    settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           kOrganization, kApplication);
}

QVariant UserDefaults::object(const QString& key) const { return settings->value(key); }

void UserDefaults::set(const QString& key, const QVariant& value) {
    settings->setValue(key, value);
    synchronize();
}

void UserDefaults::remove(const QString& key) {
    settings->remove(key);
    synchronize();
}

bool UserDefaults::synchronize() {
    settings->sync();
    return settings->status() == QSettings::NoError;
}
