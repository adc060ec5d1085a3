#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include "Managers/DrawnEmojiCache.h"

#include <optional>

class EmojiFont;

// Draws emoji text into images, in colour, and keeps every image it drew: scrolling the grid
// then never draws the same emoji twice. Main thread only.
class EmojiRenderer {
public:
    static EmojiRenderer& shared();

    // The text drawn at size points, or nothing when it measures empty. Sizes that truncate to
    // the same whole number share one image.
    std::optional<QImage> renderEmoji(const QString& text, double size);
    bool hasCachedImage(const QString& text, double size) const;

    // Draws the texts the cache lacks on a worker thread and adds them to the cache on the main
    // thread, so that renderEmoji finds them ready: a colour glyph takes about a millisecond to
    // draw, too long for the paint of a scroll frame that shows a row of new emoji. What it drew
    // is kept on disk, so that a later launch asked for the same texts maps them instead.
    void prerender(const QStringList& texts, double size);

private:
    // What drawing takes from the GUI, read on the main thread so that the worker can draw too.
    struct Canvas {
        QFont font; // the application font at the size
        qreal pixelRatio;
    };
    using Drawn = DrawnEmojiCache::Images;

    EmojiRenderer();

    static QString cacheKey(const QString& text, double size);
    static Canvas canvasFor(double size);
    static std::optional<QImage> drawn(const QString& text, const Canvas& canvas);
    static QFont fontFor(const QString& text, const QFont& sizedFont);
    static bool drawsEveryGlyph(const EmojiFont& font, const QString& text);
    static QSizeF measuredSize(const QFont& font, const QString& text);
    static QImage draw(const QString& text, const QFont& font, const QSizeF& size,
                       qreal pixelRatio);
    static DrawnEmojiCache::Drawing drawingOf(const QStringList& texts, const Canvas& canvas,
                                              double size);
    // Draws the texts, and once the last of them is in the cache keeps `drawing` on disk.
    static void drawInBackground(const QStringList& texts, const Canvas& canvas,
                                 const DrawnEmojiCache::Drawing& drawing);
    void store(const Drawn& images);
    void keepOnDisk(const DrawnEmojiCache::Drawing& drawing);

    QHash<QString, QImage> cache_;
    QSet<QString> pending_;
    // Without a cache folder, nothing is kept on disk.
    std::optional<DrawnEmojiCache> onDisk_;
};
