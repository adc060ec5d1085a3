#include "PickerStatus.h"

#include "App/HotkeyManager.h"

#include <QCoreApplication>

namespace {
const QString versionKey = QStringLiteral("version");
const QString processIdKey = QStringLiteral("processId");
const QString holdsHotkeyKey = QStringLiteral("holdsHotkey");
} // namespace

PickerStatus PickerStatus::current() {
    return PickerStatus{
        .version = QCoreApplication::applicationVersion(),
        .processId = QCoreApplication::applicationPid(),
        .holdsHotkey = HotkeyManager::shared().isRunning(),
    };
}

QJsonObject PickerStatus::toJson() const {
    return QJsonObject{
        {versionKey, version}, {processIdKey, processId}, {holdsHotkeyKey, holdsHotkey}};
}

std::optional<PickerStatus> PickerStatus::fromJson(const QJsonObject& object) {
    if (!object.value(versionKey).isString() || !object.value(processIdKey).isDouble() ||
        !object.value(holdsHotkeyKey).isBool())
        return std::nullopt;
    return PickerStatus{
        .version = object.value(versionKey).toString(),
        .processId = static_cast<qint64>(object.value(processIdKey).toDouble()),
        .holdsHotkey = object.value(holdsHotkeyKey).toBool(),
    };
}
