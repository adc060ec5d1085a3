#include "BenchCatalogue.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

const QString kBuilt = QStringLiteral(MQ_BINARY_DIR "/catalog");
const QString kFixture = QStringLiteral(MQ_FIXTURES_DIR "/catalog-small");

} // namespace

QString BenchCatalogue::directory() {
    const QString fromEnvironment = qEnvironmentVariable("MQ_CATALOG_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QFile::exists(kBuilt + QStringLiteral("/manifest.json")) ? kBuilt : kFixture;
}

QString BenchCatalogue::manifestPath() {
    return directory() + QStringLiteral("/manifest.json");
}

bool BenchCatalogue::isDefault() {
    return directory() != kFixture;
}

const Manifest& BenchCatalogue::manifest() {
    static const Manifest decoded = [] {
        QFile file(manifestPath());
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(manifestPath()));
            std::exit(1);
        }
        const auto result = Manifest::decode(file.readAll());
        if (!result.isSuccess()) {
            std::fprintf(stderr, "cannot decode %s: %s\n", qPrintable(manifestPath()),
                         qPrintable(result.error()));
            std::exit(1);
        }
        return result.value();
    }();
    return decoded;
}
