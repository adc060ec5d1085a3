#pragma once

#include "Platform/Foundation/Result.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// Names and keywords of the catalogue in one more language, served beside the manifest as
// locales/<language>.json: category names by category id, emoji by code-point string.
struct LocaleCatalog {
    struct Entry {
        QString name;
        QStringList keywords;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    QHash<QString, QString> categoryNames;
    QHash<QString, Entry> emojis;

    // Fails with one description for the whole document, as the manifest does.
    static Result<LocaleCatalog, QString> decode(const QByteArray& json);

    friend bool operator==(const LocaleCatalog&, const LocaleCatalog&) = default;
};
