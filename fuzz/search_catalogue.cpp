// A fuzzed catalogue searched with a fuzzed query: the first line of the input is the query,
// the rest the manifest.
#include "SearchChecks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = FuzzSupport::bytesOf(data, size);
    const qsizetype lineEnd = input.indexOf('\n');
    if (lineEnd < 0)
        return 0;
    const Result<Manifest, QString> decoded = Manifest::decode(input.sliced(lineEnd + 1));
    if (!decoded.isSuccess())
        return 0;
    SearchEngine engine(decoded.value());
    SearchChecks::checkQuery(engine, decoded.value(), QString::fromUtf8(input.first(lineEnd)));
    return 0;
}
