// The emoji grid over the default catalogue at the picker's size (320 x 312), offscreen: the
// first paint of a grid made for the freshly loaded catalogue, the time the grid's background
// drawing of every emoji takes, and the cost of every frame while scrolling from top to bottom in
// 20-point steps. Each frame renders the whole grid into an image, so every shown cell is painted
// again. The first scroll pass still tests each emoji's native support for the first time.
//
//   bench_grid [--screenshot <file.png>] [benchmark flags]
//
// The catalogue is MQ_CATALOG_DIR, else <build>/catalog (tools/catalog/build.sh), else the small
// fixture. Its images are used as the image cache, so no network is involved.

#include "BenchCatalogue.h"
#include "Percentile.h"
#include "TestEnvironment.h"

#include "Views/EmojiCell.h"
#include "Views/EmojiGridViewController.h"

#include "Managers/EmojiDataManager.h"
#include "Managers/EmojiRenderer.h"
#include "Managers/RecentEmojisManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/CollectionView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int scrollStep = 20;
const QSize gridSize(320, 312);

// A data manager whose fresh disk cache is the catalogue folder itself.
class CatalogCache {
public:
    explicit CatalogCache(const QString& catalog) {
        QFile::copy(catalog + QStringLiteral("/manifest.json"),
                    folder.path() + QStringLiteral("/manifest.json"));
        QFile::link(catalog + QStringLiteral("/emojis"), folder.path() + QStringLiteral("/emojis"));
        manager = std::make_unique<EmojiDataManager>(EmojiDataManager::Environment{
            QUrl(QStringLiteral("http://127.0.0.1:9/")), folder.path()});
        bool finished = false;
        manager->fetchManifest(
            false, [&finished](const std::optional<ManifestError>&) { finished = true; });
        if (!QTest::qWaitFor([&finished] { return finished; }, 10000) || !manager->manifest())
            qFatal("the catalogue in %s did not load", qPrintable(catalog));
        RecentEmojisManager::shared().setManifestSource([this] { return manager->manifest(); });
    }

    EmojiDataManager& dataManager() { return *manager; }

private:
    QTemporaryDir folder;
    std::unique_ptr<EmojiDataManager> manager;
};

CatalogCache& catalogCache() {
    static CatalogCache cache(BenchCatalogue::directory());
    return cache;
}

struct ShownGrid {
    ShownGrid()
        : controller(catalogCache().dataManager(), RecentEmojisManager::shared()) {
        controller.view()->resize(gridSize);
        controller.view()->show();
    }

    void renderFrame() { controller.view()->render(&frame); }
    CollectionView& view() { return *controller.internalCollectionView(); }

    EmojiGridViewController controller;
    QImage frame{gridSize, QImage::Format_ARGB32_Premultiplied};
};

double elapsedMs(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double firstPaintMs() {
    QElapsedTimer timer;
    timer.start();
    ShownGrid grid;
    grid.renderFrame();
    return elapsedMs(timer);
}

std::vector<double> scrollPassMs(ShownGrid& grid) {
    std::vector<double> frames;
    grid.view().scrollToY(0);
    const int bottom = grid.view().verticalScrollBar()->maximum();
    QElapsedTimer timer;
    for (int y = scrollStep; y <= bottom; y += scrollStep) {
        timer.restart();
        grid.view().scrollToY(y);
        grid.renderFrame();
        frames.push_back(elapsedMs(timer));
    }
    return frames;
}

void printFrames(const char* pass, const std::vector<double>& frames) {
    const long over =
        std::count_if(frames.begin(), frames.end(), [](double ms) { return ms >= 8; });
    std::printf("  %s scroll: %zu frames, p50 %.3f ms, p99 %.3f ms, max %.3f ms, %ld at 8 ms or "
                "more\n",
                pass, frames.size(), percentile(frames, 0.5), percentile(frames, 0.99),
                *std::max_element(frames.begin(), frames.end()), over);
}

bool everyEmojiDrawn(const Manifest& manifest) {
    const QList<Emoji> all = manifest.allEmojis();
    return std::all_of(all.begin(), all.end(), [](const Emoji& emoji) {
        return EmojiRenderer::shared().hasCachedImage(emoji.character, EmojiCell::emojiPointSize);
    });
}

void reportFirstPaintAndScrolling() {
    const Manifest& manifest = *catalogCache().dataManager().manifest();
    std::printf("emoji grid, %s: %lld emoji in %lld categories, %dx%d, %d-point steps\n",
                qPrintable(BenchCatalogue::directory()),
                static_cast<long long>(manifest.allEmojis().size()),
                static_cast<long long>(manifest.categories.size()), gridSize.width(),
                gridSize.height(), scrollStep);
    QElapsedTimer sinceLoad;
    sinceLoad.start();
    const double cold = firstPaintMs();
    const bool drawn = QTest::qWaitFor([&manifest] { return everyEmojiDrawn(manifest); }, 60000);
    const double background = elapsedMs(sinceLoad);
    std::vector<double> warm;
    for (int run = 0; run < 5; ++run)
        warm.push_back(firstPaintMs());
    std::printf("  first paint (grid made, catalogue loaded into it, shown, rendered): %.2f ms "
                "right after loading, %.2f ms (median) once the emoji are drawn\n",
                cold, percentile(warm, 0.5));
    std::printf("  background drawing of every emoji: %s after %.0f ms\n",
                drawn ? "done" : "NOT DONE", background);

    ShownGrid grid;
    printFrames("first", scrollPassMs(grid));
    printFrames("second", scrollPassMs(grid));
    std::fflush(stdout);
}

// A picture of the grid at the top: the Recent section opens with an emoji the colour font
// cannot draw, shown from its image, and one tile is selected.
void writeScreenshot(const QString& path) {
    EmojiDataManager& dataManager = catalogCache().dataManager();
    const Manifest& manifest = *dataManager.manifest();
    QList<Emoji> all;
    for (const EmojiCategory& category : manifest.categories)
        all.append(manifest.emojis(category));
    const auto drawnFromImage = std::find_if(all.begin(), all.end(), [&](const Emoji& emoji) {
        return !dataManager.isEmojiNativelySupported(emoji) &&
               dataManager.cachedImagePathIfExists(emoji);
    });
    QStringList recents{QStringLiteral("1f602"), QStringLiteral("2764-fe0f"),
                        QStringLiteral("1f44d"), QStringLiteral("1f389")};
    if (drawnFromImage != all.end()) {
        std::printf("screenshot: %s (%s) is drawn from its image\n",
                    qPrintable(drawnFromImage->codepoint), qPrintable(drawnFromImage->name));
        recents.prepend(drawnFromImage->codepoint);
    }
    for (auto it = recents.crbegin(); it != recents.crend(); ++it)
        RecentEmojisManager::shared().addRecent(*it);

    ShownGrid grid;
    grid.view().selectItems({{1, 3}}, CollectionView::ScrollPosition::None);
    const QImage shot = grid.controller.view()->grab().toImage();
    std::printf("screenshot: %s %s\n", qPrintable(path), shot.save(path) ? "written" : "FAILED");
}

void BM_WarmScrollFrame(benchmark::State& state) {
    ShownGrid grid;
    scrollPassMs(grid);
    const int bottom = grid.view().verticalScrollBar()->maximum();
    int y = 0;
    for (auto _ : state) {
        y = y + scrollStep > bottom ? 0 : y + scrollStep;
        grid.view().scrollToY(y);
        grid.renderFrame();
    }
}
BENCHMARK(BM_WarmScrollFrame)->Unit(benchmark::kMicrosecond);

QString takeOption(int& argc, char** argv, const char* name) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], name) != 0)
            continue;
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        std::copy(argv + i + 2, argv + argc, argv + i);
        argc -= 2;
        return value;
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    // Recent emoji go to a home of the benchmark's own, never the user's.
    TestEnvironment::isolate();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Log::setSink([](const QString&) {});
    const QString screenshot = takeOption(argc, argv, "--screenshot");

    reportFirstPaintAndScrolling();
    if (!screenshot.isEmpty())
        writeScreenshot(screenshot);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
