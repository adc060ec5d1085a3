#include "UserDefaults.h"

#include "IniDocument.h"

#include <QFile>
#include <QFileDevice>

#include <optional>

namespace {
const QString kOrganization = QStringLiteral("Marblequill");
const QString kApplication = QStringLiteral("Marblequill");

bool readSettings(QIODevice& device, QSettings::SettingsMap& values) {
    // Every line reads as Qt reads it, or is kept for what it is: no file is an error.
    values = IniDocument(device.readAll()).values();
    return true;
}

// QSettings writes through a save file named as the settings file, which still holds the text
// to merge into; nothing is there to keep when the file does not exist yet.
std::optional<QByteArray> currentText(const QIODevice& device) {
    const auto* saveFile = qobject_cast<const QFileDevice*>(&device);
    if (!saveFile || !QFile::exists(saveFile->fileName()))
        return QByteArray();
    QFile current(saveFile->fileName());
    if (!current.open(QIODevice::ReadOnly))
        return std::nullopt;
    return current.readAll();
}

bool writeSettings(QIODevice& device, const QSettings::SettingsMap& values) {
    // A text that cannot be read is left alone rather than replaced without its hand edits.
    const std::optional<QByteArray> text = currentText(device);
    if (!text)
        return false;
    const QByteArray merged = IniDocument(*text).mergedWith(values);
    return device.write(merged) == merged.size();
}

// Qt's INI syntax and file name (Marblequill.conf), but each write keeps the user's own lines.
QSettings::Format handEditableFormat() {
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), readSettings, writeSettings);
    return format;
}
} // namespace

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults;
    return defaults;
}

UserDefaults::UserDefaults() {
    reload();
}

void UserDefaults::reload() {
    settings = std::make_unique<QSettings>(handEditableFormat(), QSettings::UserScope,
                                           kOrganization, kApplication);
}

QVariant UserDefaults::object(const QString& key) const {
    return settings->value(key);
}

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
