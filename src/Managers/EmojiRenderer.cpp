#include "EmojiRenderer.h"

#include "Managers/EmojiDataManager.h"
#include "Platform/Desktop/EmojiFont.h"
#include "Platform/Desktop/FontPoints.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/DispatchQueue.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {
constexpr qsizetype prerenderBatch = 32;
} // namespace

EmojiRenderer& EmojiRenderer::shared() {
    static EmojiRenderer renderer;
    return renderer;
}

EmojiRenderer::EmojiRenderer() {
    if (const std::optional<QString> cacheFolder = EmojiDataManager::defaultCacheDirectory())
        onDisk_.emplace(*cacheFolder + QStringLiteral("/drawn"));
}

std::optional<QImage> EmojiRenderer::renderEmoji(const QString& text, double size) {
    const QString key = cacheKey(text, size);
    if (const auto cached = cache_.constFind(key); cached != cache_.constEnd())
        return *cached;

    const std::optional<QImage> image = drawn(text, canvasFor(size));
    if (image)
        cache_.insert(key, *image);
    return image;
}

bool EmojiRenderer::hasCachedImage(const QString& text, double size) const {
    return cache_.contains(cacheKey(text, size));
}

void EmojiRenderer::prerender(const QStringList& texts, double size) {
    const Canvas canvas = canvasFor(size);
    const DrawnEmojiCache::Drawing drawing = drawingOf(texts, canvas, size);
    if (onDisk_) {
        if (const std::optional<Drawn> kept = onDisk_->load(drawing)) {
            store(*kept);
            return;
        }
    }
    QStringList missing;
    for (const QString& text : texts) {
        const QString key = cacheKey(text, size);
        if (!cache_.contains(key) && !pending_.contains(key)) {
            pending_.insert(key);
            missing.append(text);
        }
    }
    if (!missing.isEmpty())
        drawInBackground(missing, canvas, drawing);
}

DrawnEmojiCache::Drawing EmojiRenderer::drawingOf(const QStringList& texts, const Canvas& canvas,
                                                  double size) {
    return {EmojiFont::shared().fontFile(), canvas.font.toString(), size, canvas.pixelRatio, texts};
}

// One batch at a time on the global queue, each scheduling the next: the first sections are
// ready first, every batch reaches the cache as soon as it is drawn, and the main thread's own
// drawing meets a single worker rather than a pool's worth.
void EmojiRenderer::drawInBackground(const QStringList& texts, const Canvas& canvas,
                                     const DrawnEmojiCache::Drawing& drawing) {
    DispatchQueue::global().async([texts, canvas, drawing] {
        Drawn images;
        for (const QString& text : texts.first(std::min(prerenderBatch, texts.size())))
            images.append({cacheKey(text, drawing.size), drawn(text, canvas).value_or(QImage())});
        const bool last = texts.size() <= prerenderBatch;
        Dispatch::mainAsync([images, last, drawing] {
            shared().store(images);
            if (last)
                shared().keepOnDisk(drawing);
        });
        if (!last)
            drawInBackground(texts.sliced(prerenderBatch), canvas, drawing);
    });
}

// Written on the global queue: the images are shared, not copied, on their way there.
void EmojiRenderer::keepOnDisk(const DrawnEmojiCache::Drawing& drawing) {
    if (!onDisk_)
        return;
    Drawn images;
    for (const QString& text : drawing.texts) {
        const QString key = cacheKey(text, drawing.size);
        images.append({key, cache_.value(key)});
    }
    DispatchQueue::global().async(
        [cache = *onDisk_, drawing, images] { cache.save(drawing, images); });
}

void EmojiRenderer::store(const Drawn& images) {
    for (const auto& [key, image] : images) {
        pending_.remove(key);
        if (!image.isNull() && !cache_.contains(key))
            cache_.insert(key, image);
    }
}

QString EmojiRenderer::cacheKey(const QString& text, double size) {
    return text + QLatin1Char('_') + QString::number(static_cast<qint64>(std::trunc(size)));
}

// Drawn at the primary screen's pixel density, so the image stays sharp at its size in points.
EmojiRenderer::Canvas EmojiRenderer::canvasFor(double size) {
    QFont font = QGuiApplication::font();
    FontPoints::apply(font, size);
    const QScreen* screen = QGuiApplication::primaryScreen();
    return {font, screen ? screen->devicePixelRatio() : 1.0};
}

std::optional<QImage> EmojiRenderer::drawn(const QString& text, const Canvas& canvas) {
    const QFont font = fontFor(text, canvas.font);
    const QSizeF measured = measuredSize(font, text);
    if (measured.isEmpty())
        return std::nullopt;
    return draw(text, font, measured, canvas.pixelRatio);
}

// Text the emoji font draws on its own is drawn in that font alone: merged with fallback fonts,
// Qt hands the variation selectors to another font, which splits keycaps and joiner sequences.
// Other text gets the colour emoji family ahead of the system font, whose monochrome glyphs
// would otherwise win for many emoji.
QFont EmojiRenderer::fontFor(const QString& text, const QFont& sizedFont) {
    QFont font = sizedFont;
    const EmojiFont& emojiFont = EmojiFont::shared();
    if (drawsEveryGlyph(emojiFont, text)) {
        font.setFamilies({emojiFont.family()});
        font.setStyleStrategy(QFont::NoFontMerging);
    } else if (emojiFont.isAvailable()) {
        font.setFamilies({emojiFont.family(), font.family()});
    }
    return font;
}

bool EmojiRenderer::drawsEveryGlyph(const EmojiFont& font, const QString& text) {
    const auto runs = font.glyphRuns(text);
    return !runs.empty() && std::ranges::none_of(runs, [](const std::vector<uint32_t>& run) {
        return std::ranges::find(run, 0u) != run.end();
    });
}

// Whole points, every line with its font leading; Qt only puts the leading between lines.
QSizeF EmojiRenderer::measuredSize(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    const QSizeF natural = metrics.size(0, text);
    return {std::ceil(natural.width()), std::ceil(natural.height() + metrics.leading())};
}

// Each thread paints on one canvas and hands out copies: a painter leaves its paint engine
// attached to the image it painted, over 2 KB that every cached emoji would carry otherwise.
QImage EmojiRenderer::draw(const QString& text, const QFont& font, const QSizeF& size,
                           qreal pixelRatio) {
    const QSize pixels = (size * pixelRatio).toSize();
    thread_local QImage canvas;
    if (canvas.width() < pixels.width() || canvas.height() < pixels.height())
        canvas = QImage(pixels.expandedTo(canvas.size()), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(pixelRatio);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignLeft | Qt::AlignTop, text);
    }
    QImage image = canvas.copy(QRect(QPoint(0, 0), pixels));
    image.setDevicePixelRatio(pixelRatio);
    return image;
}
