// Search latency and index build time over the default catalogue, against a plain
// case-insensitive substring scan measured in the same run.
//
// Catalogue: $MQ_CATALOG_DIR/manifest.json, else <build>/catalog/manifest.json, else the small
// test fixture (the figures then say little; the output says so). With --scale N, the catalogue
// N times over, each copy under code points of its own: how the index grows with a catalogue.

#include "BenchCatalogue.h"
#include "Models/Manifest.h"
#include "Percentile.h"
#include "Search/SearchIndex.h"
#include "Search/SearchManager.h"

#include "Platform/Foundation/Log.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int samplesPerQuery = 400;
constexpr int warmUpRuns = 20;
constexpr int indexBuilds = 30;
constexpr double indexBuildTargetMs = 30.0;
constexpr double mixMedianTargetSpeedUp = 10.0;

struct Query {
    const char* text;
    const char* kind;
};

// One- to four-letter prefixes, whole names, typos that reach the fuzzy scan, and misses.
const Query queryMix[] = {
    {"s", "prefix 1"},         {"h", "prefix 1"},
    {"ca", "prefix 2"},        {"fl", "prefix 2"},
    {"hea", "prefix 3"},       {"spa", "prefix 3"},
    {"smil", "prefix 4"},      {"rock", "prefix 4"},
    {"grinning face", "name"}, {"red heart", "name"},
    {"thumbs up", "name"},     {"pizza", "name"},
    {"pizzq", "typo"},         {"rokcet", "typo"},
    {"bananna", "typo"},       {"umbrela", "typo"},
    {"zzzz", "miss"},          {"qwertyuiop", "miss"},
    {"xylophonists", "miss"},  {"  SMILE ", "name, padded"},
};

// What a picker without an index would do: look for the query inside every name and keyword.
QList<Emoji> substringScan(const QList<Emoji>& emojis, const QString& query) {
    const QString needle = query.trimmed();
    QList<Emoji> found;
    if (needle.isEmpty())
        return found;
    for (const Emoji& emoji : emojis) {
        const bool matches =
            emoji.name.contains(needle, Qt::CaseInsensitive) ||
            std::any_of(emoji.keywords.begin(), emoji.keywords.end(), [&](const QString& keyword) {
                return keyword.contains(needle, Qt::CaseInsensitive);
            });
        if (matches)
            found.append(emoji);
    }
    return found.mid(0, 50);
}

double microseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
}

double timeOnce(const std::function<QList<Emoji>()>& run) {
    const auto start = Clock::now();
    QList<Emoji> results = run();
    const auto elapsed = Clock::now() - start;
    benchmark::DoNotOptimize(results);
    return microseconds(elapsed);
}

struct Samples {
    std::vector<double> ours;
    std::vector<double> baseline;
    qsizetype ourCount = 0;
    qsizetype baselineCount = 0;
};

// Alternates the two searches so that drift in the machine's speed hits both alike.
Samples measure(const SearchManager& manager, const QList<Emoji>& emojis, const QString& query) {
    const auto ours = [&] { return manager.search(query); };
    const auto baseline = [&] { return substringScan(emojis, query); };
    for (int i = 0; i < warmUpRuns; ++i) {
        timeOnce(ours);
        timeOnce(baseline);
    }
    Samples samples;
    for (int i = 0; i < samplesPerQuery; ++i) {
        samples.ours.push_back(timeOnce(ours));
        samples.baseline.push_back(timeOnce(baseline));
    }
    samples.ourCount = ours().size();
    samples.baselineCount = baseline().size();
    return samples;
}

double measureIndexBuildMs(const QList<Emoji>& emojis) {
    std::vector<double> builds;
    for (int i = 0; i < indexBuilds; ++i) {
        const auto start = Clock::now();
        SearchIndex index(emojis);
        builds.push_back(microseconds(Clock::now() - start) / 1000.0);
        benchmark::DoNotOptimize(index.wordCount());
    }
    const double median = percentile(builds, 0.5);
    std::printf("index build: %zu emoji, median %.2f ms, p99 %.2f ms (target < %.0f ms: %s)\n",
                static_cast<size_t>(emojis.size()), median, percentile(builds, 0.99),
                indexBuildTargetMs, median < indexBuildTargetMs ? "met" : "MISSED");
    // What one index holds on the heap once built, the catalogue's own copy included.
    const size_t heapBefore = mallinfo2().uordblks;
    {
        const SearchIndex index(emojis);
        std::printf("index heap: %.2f MB\n\n", double(mallinfo2().uordblks - heapBefore) / 1e6);
    }
    return median;
}

void printQueryTable(const SearchManager& manager, const QList<Emoji>& emojis) {
    std::printf("%-16s %-13s %6s %9s %9s | %6s %9s %9s | %9s %s\n", "query", "kind", "hits",
                "p50 us", "p99 us", "hits", "base p50", "base p99", "p99/bp50", "(target <= 1)");
    std::vector<double> allOurs;
    std::vector<double> allBaseline;
    bool everyQueryMet = true;
    for (const Query& query : queryMix) {
        const Samples samples = measure(manager, emojis, QString::fromUtf8(query.text));
        const double ourP99 = percentile(samples.ours, 0.99);
        const double baselineP50 = percentile(samples.baseline, 0.5);
        const bool met = ourP99 <= baselineP50;
        everyQueryMet = everyQueryMet && met;
        std::printf(
            "%-16s %-13s %6lld %9.2f %9.2f | %6lld %9.2f %9.2f | %9.3f %s\n",
            qPrintable(QStringLiteral("'%1'").arg(QString::fromUtf8(query.text))), query.kind,
            static_cast<long long>(samples.ourCount), percentile(samples.ours, 0.5), ourP99,
            static_cast<long long>(samples.baselineCount), baselineP50,
            percentile(samples.baseline, 0.99), ourP99 / baselineP50, met ? "met" : "MISSED");
        allOurs.insert(allOurs.end(), samples.ours.begin(), samples.ours.end());
        allBaseline.insert(allBaseline.end(), samples.baseline.begin(), samples.baseline.end());
    }
    const double ourMedian = percentile(allOurs, 0.5);
    const double ourP99 = percentile(allOurs, 0.99);
    const double baselineMedian = percentile(allBaseline, 0.5);
    const double speedUp = baselineMedian / ourMedian;
    std::printf("\nmix: p50 %.2f us, p99 %.2f us; baseline p50 %.2f us, p99 %.2f us\n", ourMedian,
                ourP99, baselineMedian, percentile(allBaseline, 0.99));
    std::printf("mix p99 within the baseline's median: %s\n",
                ourP99 <= baselineMedian ? "met" : "MISSED");
    std::printf("mix median speed-up %.1fx (target >= %.0fx: %s); every query's p99 within its "
                "baseline median: %s\n",
                speedUp, mixMedianTargetSpeedUp,
                speedUp >= mixMedianTargetSpeedUp ? "met" : "MISSED",
                everyQueryMet ? "met" : "MISSED");
}

// The queries of the ranking table that the tests check: what users type, one- and two-letter
// queries and typos among them.
QStringList rankingTableQueries() {
    QFile table(QStringLiteral(MQ_FIXTURES_DIR "/ranking/default-catalogue-queries.tsv"));
    QStringList queries;
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return queries;
    while (!table.atEnd()) {
        const QString line = QString::fromUtf8(table.readLine());
        if (!line.startsWith(QLatin1Char('#')) && line.contains(QLatin1Char('\t')))
            queries.append(line.section(QLatin1Char('\t'), 0, 0));
    }
    return queries;
}

void printRankingTableMix(const SearchManager& manager, const QList<Emoji>& emojis) {
    const QStringList queries = rankingTableQueries();
    if (queries.isEmpty())
        return;
    std::vector<double> ours;
    std::vector<double> baseline;
    for (const QString& query : queries) {
        const Samples samples = measure(manager, emojis, query);
        ours.insert(ours.end(), samples.ours.begin(), samples.ours.end());
        baseline.insert(baseline.end(), samples.baseline.begin(), samples.baseline.end());
    }
    const double ourP99 = percentile(ours, 0.99);
    const double baselineMedian = percentile(baseline, 0.5);
    std::printf("\nranking table, %lld queries: p50 %.2f us, p99 %.2f us; baseline p50 %.2f us "
                "(p99 within it: %s)\n",
                static_cast<long long>(queries.size()), percentile(ours, 0.5), ourP99,
                baselineMedian, ourP99 <= baselineMedian ? "met" : "MISSED");
}

// Copies after the first carry their number in the code point, so that every entry is its own.
Manifest scaled(const Manifest& manifest, int factor) {
    Manifest all = manifest;
    for (int copy = 1; copy < factor; ++copy) {
        const QString suffix = QStringLiteral("-copy%1").arg(copy);
        for (auto entry = manifest.emojisDict.cbegin(); entry != manifest.emojisDict.cend();
             ++entry)
            all.emojisDict.insert(entry.key() + suffix, entry.value());
        for (qsizetype i = 0; i < all.categories.size(); ++i)
            for (const QString& member : manifest.categories.at(i).emojis)
                all.categories[i].emojis.append(member + suffix);
    }
    return all;
}

int scaleFrom(const QStringList& arguments) {
    const qsizetype at = arguments.indexOf(QStringLiteral("--scale"));
    return at >= 0 && at + 1 < arguments.size() ? std::max(1, arguments.at(at + 1).toInt()) : 1;
}

// The larger catalogue's own figures: the index build and the query mix's p99.
void printScaledFigures(const Manifest& original, int factor) {
    const Manifest manifest = scaled(original, factor);
    const QList<Emoji> all = manifest.allEmojis();
    std::printf("catalogue %dx: %lld entries\n", factor, static_cast<long long>(all.size()));
    measureIndexBuildMs(all);
    const SearchManager manager(manifest, 50);
    manager.search(QStringLiteral("warm"));
    std::vector<double> ours;
    for (const Query& query : queryMix)
        for (int i = 0; i < samplesPerQuery; ++i)
            ours.push_back(timeOnce([&] { return manager.search(QString::fromUtf8(query.text)); }));
    std::printf("query mix at %dx: p50 %.2f us, p99 %.2f us\n", factor, percentile(ours, 0.5),
                percentile(ours, 0.99));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Log::setSink([](const QString&) {}); // the manager's own build log would interleave
    std::printf("catalogue: %s%s\n", qPrintable(BenchCatalogue::manifestPath()),
                BenchCatalogue::isDefault() ? ""
                                            : " (the default catalogue is missing: small fixture)");
    const Manifest& manifest = BenchCatalogue::manifest();
    const QList<Emoji> emojis = manifest.allEmojis();
    if (const int factor = scaleFrom(app.arguments()); factor > 1) {
        printScaledFigures(manifest, factor);
        return 0;
    }

    measureIndexBuildMs(emojis);
    const SearchManager manager(manifest, 50);
    manager.search(QStringLiteral("warm")); // waits for the index
    printQueryTable(manager, emojis);
    printRankingTableMix(manager, emojis);
    return 0;
}
