// Queries as typed over the small test catalogue.
#include "SearchChecks.h"

#include <QFile>

namespace {

const Manifest& catalogue() {
    static const Manifest manifest = [] {
        QFile file(QStringLiteral(MQ_FIXTURES_DIR "/catalog-small/manifest.json"));
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        return Manifest::decode(file.readAll()).value();
    }();
    return manifest;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SearchEngine engine(catalogue());
    SearchChecks::checkQuery(engine, catalogue(),
                             QString::fromUtf8(FuzzSupport::bytesOf(data, size)));
    return 0;
}
