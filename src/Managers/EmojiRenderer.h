#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QSizeF>
#include <QString>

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

    // The font that draws emoji text in colour at size points; every view drawing emoji uses it.
    static QFont fontFor(const QString& text, double size);

private:
    EmojiRenderer() = default;

    static QString cacheKey(const QString& text, double size);
    static bool drawsEveryGlyph(const EmojiFont& font, const QString& text);
    static QSizeF measuredSize(const QFont& font, const QString& text);
    static QImage draw(const QString& text, const QFont& font, const QSizeF& size);

    QHash<QString, QImage> cache_;
};
