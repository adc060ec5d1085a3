// Scrolling cost of the collection view at the picker's size: 10 sections of 190 painted cells
// in a 320 x 312 viewport, offscreen. Each frame scrolls by 20 points and renders the whole
// view into an image, so every shown cell is repainted (no copy-on-scroll help). Cells draw an
// emoji either as text at every paint or from an image rendered once per emoji: the colour
// emoji font's glyphs are large bitmaps, scaled down at every text draw.

#include "Percentile.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewDataSource.h"
#include "Platform/UI/CollectionViewFlowLayout.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int sectionCount = 10;
constexpr int itemsPerSection = 190;
constexpr int scrollStep = 20;
const QSize viewportSize(320, 312);
const QString cellIdentifier = QStringLiteral("Cell");
const QString headerIdentifier = QStringLiteral("Header");

QFont emojiFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Color Emoji"), font.family()});
    font.setPixelSize(pixelSize);
    return font;
}

enum class Painting { Text, RenderedOnce };

const QPixmap& renderedEmoji(const QString& text) {
    static QHash<QString, QPixmap> cache;
    QPixmap& pixmap = cache[text];
    if (pixmap.isNull()) {
        pixmap = QPixmap(40, 40);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setFont(emojiFont(28));
        painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
    }
    return pixmap;
}

class CharacterCell : public CollectionViewItem {
public:
    QString text;
    Painting painting = Painting::Text;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (painting == Painting::RenderedOnce) {
            painter.drawPixmap(0, 0, renderedEmoji(text));
            return;
        }
        painter.setFont(emojiFont(28));
        painter.drawText(rect(), Qt::AlignCenter, text);
    }
};

class TitleHeader : public CollectionViewReusableView {
public:
    QString title;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawText(rect().adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
    }
};

class CharacterGrid : public CollectionViewDataSource {
public:
    explicit CharacterGrid(Painting cellPainting)
        : painting(cellPainting) {
        view.registerItem<CharacterCell>(cellIdentifier);
        view.registerSupplementaryView<TitleHeader>(CollectionView::elementKindSectionHeader,
                                                    headerIdentifier);
        CollectionViewFlowLayout* layout = view.collectionViewLayout();
        layout->setItemSize({40, 40});
        layout->setMinimumInteritemSpacing(4);
        layout->setMinimumLineSpacing(4);
        layout->setSectionInset({8, 8, 8, 8});
        layout->setHeaderReferenceSize({0, 28});
        view.setDataSource(this);
        view.resize(viewportSize);
    }
    ~CharacterGrid() override { view.setDataSource(nullptr); }

    int numberOfSections(CollectionView*) override { return sectionCount; }
    int numberOfItemsInSection(CollectionView*, int) override { return itemsPerSection; }
    CollectionViewItem* itemForRepresentedObjectAt(CollectionView* collectionView,
                                                   const IndexPath& path) override {
        auto* cell = static_cast<CharacterCell*>(collectionView->makeItem(cellIdentifier, path));
        const char32_t codePoint = 0x1F600 + static_cast<char32_t>(path.item % 80);
        cell->text = QString::fromUcs4(&codePoint, 1);
        cell->painting = painting;
        cell->update();
        return cell;
    }
    CollectionViewReusableView* viewForSupplementaryElementOfKind(CollectionView* collectionView,
                                                                  const QString& kind,
                                                                  const IndexPath& path) override {
        auto* header = static_cast<TitleHeader*>(
            collectionView->makeSupplementaryView(kind, headerIdentifier, path));
        header->title = QStringLiteral("Section %1").arg(path.section);
        return header;
    }

    void renderFrame() { view.render(&image); }

    Painting painting;
    CollectionView view;
    QImage image{viewportSize, QImage::Format_ARGB32_Premultiplied};
};

double elapsedMs(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

void reportFirstShowAndScroll(Painting painting, const char* name) {
    QElapsedTimer timer;
    timer.start();
    auto grid = std::make_unique<CharacterGrid>(painting);
    grid->view.show();
    grid->renderFrame();
    const double firstShow = elapsedMs(timer);

    std::vector<double> frames;
    const int bottom = grid->view.verticalScrollBar()->maximum();
    for (int y = scrollStep; y <= bottom; y += scrollStep) {
        timer.restart();
        grid->view.scrollToY(y);
        grid->renderFrame();
        frames.push_back(elapsedMs(timer));
    }
    const double worst = *std::max_element(frames.begin(), frames.end());
    std::printf("collection view, %d x %d items, %dx%d viewport, %d px steps, cells %s\n",
                sectionCount, itemsPerSection, viewportSize.width(), viewportSize.height(),
                scrollStep, name);
    std::printf("  first layout + paint: %.2f ms\n", firstShow);
    std::printf("  scroll frames: %zu, p50 %.3f ms, p99 %.3f ms, max %.3f ms (target < 8 ms)\n",
                frames.size(), percentile(frames, 0.5), percentile(frames, 0.99), worst);
    std::fflush(stdout);
}

void BM_ScrollFrame(benchmark::State& state) {
    CharacterGrid grid(static_cast<Painting>(state.range(0)));
    grid.view.show();
    const int bottom = grid.view.verticalScrollBar()->maximum();
    int y = 0;
    for (auto _ : state) {
        y = y + scrollStep > bottom ? 0 : y + scrollStep;
        grid.view.scrollToY(y);
        grid.renderFrame();
    }
}
BENCHMARK(BM_ScrollFrame)
    ->ArgName("renderedOnce")
    ->Arg(static_cast<int>(Painting::Text))
    ->Arg(static_cast<int>(Painting::RenderedOnce))
    ->Unit(benchmark::kMicrosecond);

void BM_ScrollWithoutPaint(benchmark::State& state) {
    CharacterGrid grid(Painting::RenderedOnce);
    grid.view.show();
    const int bottom = grid.view.verticalScrollBar()->maximum();
    int y = 0;
    for (auto _ : state) {
        y = y + scrollStep > bottom ? 0 : y + scrollStep;
        grid.view.scrollToY(y);
    }
}
BENCHMARK(BM_ScrollWithoutPaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    reportFirstShowAndScroll(Painting::Text, "drawing emoji text");
    reportFirstShowAndScroll(Painting::RenderedOnce, "drawing emoji rendered once");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
