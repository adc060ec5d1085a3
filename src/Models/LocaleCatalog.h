#pragma once

#include "CatalogText.h"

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

    // Fails with one description for the whole document, as the manifest does. A category name,
    // or an emoji's name and keywords, that CatalogText refuses to show are left out, each told to
    // `reportDrop`: the manifest's English stands in for them.
    static Result<LocaleCatalog, QString> decode(const QByteArray& json,
                                                 const CatalogText::DropReport& reportDrop = {});

    friend bool operator==(const LocaleCatalog&, const LocaleCatalog&) = default;
};
