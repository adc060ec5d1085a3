// The translation decoder over arbitrary bytes: never crashes, and explains every refusal.
#include "FuzzSupport.h"

#include "Models/LocaleCatalog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Result<LocaleCatalog, QString> decoded =
        LocaleCatalog::decode(FuzzSupport::bytesOf(data, size));
    if (!decoded.isSuccess())
        MQ_FUZZ_CHECK(!decoded.error().isEmpty());
    return 0;
}
