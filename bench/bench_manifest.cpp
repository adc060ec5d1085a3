// Manifest decode and encode over the default catalogue: decoding is what every launch pays
// before the grid can fill (target: under 15 ms), encoding what writing the cache copy costs.
//
// bench_manifest [benchmark flags] [manifest.json]; without an argument the catalogue folder
// in MQ_CATALOG_DIR, then <build>/catalog, then the small test catalogue.

#include "BenchCatalogue.h"
#include "Models/Manifest.h"
#include "Platform/Foundation/Log.h"

#include <QFile>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QString manifestPath(int argc, char** argv) {
    if (argc > 1)
        return QString::fromLocal8Bit(argv[1]);
    return BenchCatalogue::manifestPath();
}

QByteArray& manifestBytes() {
    static QByteArray bytes;
    return bytes;
}

void BM_ManifestDecode(benchmark::State& state) {
    const QByteArray& bytes = manifestBytes();
    for (auto _ : state) {
        auto manifest = Manifest::decode(bytes);
        benchmark::DoNotOptimize(manifest);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ManifestDecode)->Unit(benchmark::kMillisecond);

void BM_ManifestEncode(benchmark::State& state) {
    const Manifest manifest = Manifest::decode(manifestBytes()).value();
    for (auto _ : state) {
        QByteArray encoded = manifest.encode();
        benchmark::DoNotOptimize(encoded);
    }
}
BENCHMARK(BM_ManifestEncode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const QString path = manifestPath(argc, argv);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Log::line(QStringLiteral("bench_manifest: cannot read ") + path);
        return 1;
    }
    manifestBytes() = file.readAll();
    const auto manifest = Manifest::decode(manifestBytes());
    if (!manifest.isSuccess()) {
        Log::line(QStringLiteral("bench_manifest: ") + path + QStringLiteral(": ") +
                  manifest.error());
        return 1;
    }
    Log::line(QStringLiteral("bench_manifest: catalogue %1 (%2 emoji, %3 bytes)")
                  .arg(path)
                  .arg(manifest.value().emojisDict.size())
                  .arg(manifestBytes().size()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
