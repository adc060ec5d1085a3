// The manifest decoder over arbitrary bytes: never crashes, and whatever it accepts survives the
// round trip through the cached copy unchanged.
#include "FuzzSupport.h"

#include "Models/Manifest.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Result<Manifest, QString> decoded = Manifest::decode(FuzzSupport::bytesOf(data, size));
    if (!decoded.isSuccess()) {
        MQ_FUZZ_CHECK(!decoded.error().isEmpty());
        return 0;
    }
    const Manifest& manifest = decoded.value();
    const Result<Manifest, QString> again = Manifest::decode(manifest.encode());
    MQ_FUZZ_CHECK(again.isSuccess());
    MQ_FUZZ_CHECK(again.value() == manifest);

    MQ_FUZZ_CHECK(manifest.allEmojis().size() == manifest.emojisDict.size());
    for (const EmojiCategory& category : manifest.categories)
        MQ_FUZZ_CHECK(manifest.emojis(category).size() <= category.emojis.size());
    return 0;
}
