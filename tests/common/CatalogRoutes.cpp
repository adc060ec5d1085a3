#include "CatalogRoutes.h"

#include "ScriptedHttpServer.h"

#include <QDir>
#include <QFile>

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

} // namespace

void CatalogRoutes::serve(ScriptedHttpServer& server, const QString& catalogDirectory) {
    server.route(QStringLiteral("/manifest.json"),
                 {200, readFile(catalogDirectory + QStringLiteral("/manifest.json"))});
    // The lists served beside the manifest, where the catalogue has them.
    for (const QString list :
         {QStringLiteral("popularity.json"), QStringLiteral("languages.json")}) {
        const QString path = catalogDirectory + QLatin1Char('/') + list;
        if (QFile::exists(path))
            server.route(QLatin1Char('/') + list, {200, readFile(path)});
    }
    const QDir images(catalogDirectory + QStringLiteral("/emojis"));
    for (const QString& image : images.entryList({QStringLiteral("*.png")}, QDir::Files))
        server.route(imageRoute(image.chopped(4)), {200, readFile(images.filePath(image))});
}

QString CatalogRoutes::imageRoute(const QString& codepoint) {
    return QStringLiteral("/emojis/") + codepoint + QStringLiteral(".png");
}
