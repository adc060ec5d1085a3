#pragma once

#include "Platform/Foundation/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A list served beside the manifest as a JSON array of strings, in its order: languages.json, the
// translations the catalogue has, and popularity.json, code points with the most used first.
class CatalogueList {
public:
    static const QString languagesFileName;
    static const QString popularityFileName;

    // Fails with one description for the whole document.
    static Result<QStringList, QString> decode(const QByteArray& json);
};
