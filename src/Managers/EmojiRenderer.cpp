#include "EmojiRenderer.h"

#include "Platform/Desktop/EmojiFont.h"
#include "Platform/Desktop/FontPoints.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

EmojiRenderer& EmojiRenderer::shared() {
    static EmojiRenderer renderer;
    return renderer;
}

std::optional<QImage> EmojiRenderer::renderEmoji(const QString& text, double size) {
    const QString key = cacheKey(text, size);
    if (const auto cached = cache_.constFind(key); cached != cache_.constEnd())
        return *cached;

    const QFont font = fontFor(text, size);
    const QSizeF measured = measuredSize(font, text);
    if (measured.isEmpty())
        return std::nullopt;
    const QImage image = draw(text, font, measured);
    cache_.insert(key, image);
    return image;
}

bool EmojiRenderer::hasCachedImage(const QString& text, double size) const {
    return cache_.contains(cacheKey(text, size));
}

QString EmojiRenderer::cacheKey(const QString& text, double size) {
    return text + QLatin1Char('_') + QString::number(static_cast<qint64>(std::trunc(size)));
}

// Text the emoji font draws on its own is drawn in that font alone: merged with fallback fonts,
// Qt hands the variation selectors to another font, which splits keycaps and joiner sequences.
// Other text gets the colour emoji family ahead of the system font, whose monochrome glyphs
// would otherwise win for many emoji.
QFont EmojiRenderer::fontFor(const QString& text, double size) {
    QFont font = QGuiApplication::font();
    const EmojiFont& emojiFont = EmojiFont::shared();
    if (drawsEveryGlyph(emojiFont, text)) {
        font.setFamilies({emojiFont.family()});
        font.setStyleStrategy(QFont::NoFontMerging);
    } else if (emojiFont.isAvailable()) {
        font.setFamilies({emojiFont.family(), font.family()});
    }
    FontPoints::apply(font, size);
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

// Drawn at the primary screen's pixel density, so the image stays sharp at its size in points.
QImage EmojiRenderer::draw(const QString& text, const QFont& font, const QSizeF& size) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal pixelRatio = screen ? screen->devicePixelRatio() : 1.0;
    QImage image((size * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignLeft | Qt::AlignTop, text);
    return image;
}
