#include "ManifestFixture.h"

#include "Models/Manifest.h"

#include <QFile>

QByteArray ManifestFixture::bytes(const QString& name) {
    QFile file(QStringLiteral(MQ_FIXTURES_DIR "/manifests/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QByteArray ManifestFixture::cachedCopy() {
    Manifest manifest = Manifest::decode(bytes(QStringLiteral("valid.json"))).value();
    manifest.version = QStringLiteral("cached");
    return manifest.encode();
}
