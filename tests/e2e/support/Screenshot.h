#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

// The whole screen at one moment, saved as /tmp/mq-e2e/<test program>/<test>-<step>.png for a
// person to look at, with the few measures of its pixels that the tests compare.
class Screenshot {
public:
    static Screenshot take(const QString& step);
    // Takes screenshots until one meets `condition`; the last one taken is the one saved.
    static std::optional<Screenshot>
    waitFor(const QString& step, const std::function<bool(const Screenshot&)>& condition,
            int timeoutMs = 5000);

    QImage part(const QRect& area) const { return screen.copy(area); }
    // Pixels of strong colour: what colour emoji show and grey text and backgrounds never do.
    int colourfulPixels(const QRect& area) const;
    // Pixels close to black.
    int darkPixels(const QRect& area) const;
    // Pixels that differ visibly from `background`: whatever is drawn on it.
    int pixelsUnlike(const QRect& area, const QColor& background) const;
    // Pixels of `area` that differ visibly from the same pixels of `reference`, an image of
    // that size.
    int pixelsDifferentFrom(const QRect& area, const QImage& reference) const;
    QColor pixel(const QPoint& point) const { return screen.pixelColor(point); }

private:
    explicit Screenshot(QImage image);

    QImage screen;
};
