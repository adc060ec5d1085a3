#pragma once

#include <QByteArray>

// A real PNG file of noise, which compresses badly: `width` × `height` pixels give about four
// bytes a pixel. The same bytes for the same size.
class PngFixture {
public:
    static QByteArray noise(int width, int height);
};
