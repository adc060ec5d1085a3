#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The value of one entry of the manifest's emoji dictionary; the key is the code point.
struct EmojiData {
    QString character;
    QString name;
    QStringList keywords;
    QString category;
    bool skinTones = false;
    std::optional<QString> ios;

    friend bool operator==(const EmojiData&, const EmojiData&) = default;
};
