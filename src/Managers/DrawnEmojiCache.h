#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// Emoji images drawn at an earlier launch, kept in a file of the cache folder so that a later
// launch maps them instead of drawing them again: drawing the colour font's glyphs is most of a
// launch's work. A file holds the images of one list of texts drawn with one font file at one
// size and pixel density, and is used only while all of these are the same.
class DrawnEmojiCache {
public:
    // Cache key and image, in the order they were drawn; a null image was measured empty.
    using Images = QList<QPair<QString, QImage>>;
    // Everything that decides how the texts look once drawn.
    struct Drawing {
        std::optional<QString> fontFile;
        QString applicationFont;
        double size = 0;
        qreal pixelRatio = 1;
        QStringList texts;
    };

    // Files live in `folder`, which is made when the first file is written.
    explicit DrawnEmojiCache(QString folder);

    // The images kept for exactly this drawing, or nothing (no file, another drawing's, or a
    // damaged one). The images read the mapped file, which stays mapped while any of them lives.
    std::optional<Images> load(const Drawing& drawing) const;
    // Replaces the file for the drawing's size and density; false when it cannot be written.
    // Safe from any thread.
    bool save(const Drawing& drawing, const Images& images) const;

private:
    QString fileFor(const Drawing& drawing) const;
    static QByteArray identityOf(const Drawing& drawing);

    QString folder;
};
