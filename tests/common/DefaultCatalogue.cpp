#include "DefaultCatalogue.h"

#include "Models/CatalogueList.h"

#include <QFile>
#include <QtGlobal>

QString DefaultCatalogue::directory() {
    return QStringLiteral(MQ_BINARY_DIR "/catalog");
}

const Manifest& DefaultCatalogue::manifest() {
    static const Manifest decoded = [] {
        QFile file(directory() + QStringLiteral("/manifest.json"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("no default catalogue in %s: build it with tools/catalog/build.sh %s",
                   qPrintable(directory()), qPrintable(directory()));
        auto result = Manifest::decode(file.readAll());
        if (!result.isSuccess())
            qFatal("the default catalogue does not decode: %s", qPrintable(result.error()));
        return result.value();
    }();
    return decoded;
}

LocaleCatalog DefaultCatalogue::translation(const QString& language) {
    QFile file(directory() + QStringLiteral("/locales/%1.json").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no %s translation in %s", qPrintable(language), qPrintable(directory()));
    auto result = LocaleCatalog::decode(file.readAll());
    if (!result.isSuccess())
        qFatal("the %s translation does not decode: %s", qPrintable(language),
               qPrintable(result.error()));
    return result.value();
}

QStringList DefaultCatalogue::popularity() {
    QFile file(directory() + QLatin1Char('/') + CatalogueList::popularityFileName);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no popularity list in %s", qPrintable(directory()));
    auto result = CatalogueList::decode(file.readAll());
    if (!result.isSuccess())
        qFatal("the popularity list does not decode: %s", qPrintable(result.error()));
    return result.value();
}
