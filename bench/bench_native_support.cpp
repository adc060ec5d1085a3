// Cost of the native-rendering test: shaping each emoji of the catalogue in the colour emoji
// font, and the cached answer that later asks get instead.

#include "BenchCatalogue.h"
#include "Managers/EmojiDataManager.h"
#include "Models/Manifest.h"
#include "Platform/Desktop/EmojiFont.h"
#include "Platform/Foundation/Log.h"

#include <QFile>
#include <QHash>
#include <QTextBoundaryFinder>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace {

const QList<Emoji>& catalogEmojis() {
    static const QList<Emoji> emojis = [] {
        const QList<Emoji> all = BenchCatalogue::manifest().allEmojis();
        Log::line(QStringLiteral("bench_native_support: catalogue %1 (%2 emoji)")
                      .arg(BenchCatalogue::manifestPath())
                      .arg(all.size()));
        return all;
    }();
    return emojis;
}

benchmark::Counter perEmoji(qsizetype emojiCount) {
    return benchmark::Counter(static_cast<double>(emojiCount),
                              benchmark::Counter::kIsIterationInvariantRate |
                                  benchmark::Counter::kInvert);
}

void BM_UncachedNativeTest(benchmark::State& state) {
    const QList<Emoji>& emojis = catalogEmojis();
    const EmojiFont& font = EmojiFont::shared(); // load the font outside the timing
    qsizetype supported = 0;
    for (auto _ : state) {
        supported = 0;
        for (const Emoji& emoji : emojis)
            supported += EmojiDataManager::canRenderEmoji(emoji.character, font);
        benchmark::DoNotOptimize(supported);
    }
    state.counters["per_emoji"] = perEmoji(emojis.size());
    state.counters["supported"] = static_cast<double>(supported);
    state.counters["unsupported"] = static_cast<double>(emojis.size() - supported);
}
BENCHMARK(BM_UncachedNativeTest)->Unit(benchmark::kMillisecond);

// What a remembered answer costs: the manager's own cache, under its lock.
void BM_CachedLookup(benchmark::State& state) {
    const QList<Emoji>& emojis = catalogEmojis();
    EmojiDataManager manager({QUrl(QStringLiteral("http://127.0.0.1:9")), std::nullopt});
    for (const Emoji& emoji : emojis)
        manager.isEmojiNativelySupported(emoji);
    for (auto _ : state)
        for (const Emoji& emoji : emojis)
            benchmark::DoNotOptimize(manager.isEmojiNativelySupported(emoji));
    state.counters["per_emoji"] = perEmoji(emojis.size());
}
BENCHMARK(BM_CachedLookup)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
