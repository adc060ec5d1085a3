#include "PngFixture.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

QByteArray PngFixture::noise(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator generator(width * 7919 + height);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = generator.generate();
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}
