#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// What a running picker tells the self-check of another process about itself.
struct PickerStatus {
    QString version;
    qint64 processId = 0;
    // Its hot key tap runs: the presses reach it.
    bool holdsHotkey = false;

    // This process's own.
    static PickerStatus current();
    QJsonObject toJson() const;
    // None when `object` is not a status.
    static std::optional<PickerStatus> fromJson(const QJsonObject& object);
};
