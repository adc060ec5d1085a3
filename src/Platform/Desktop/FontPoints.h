#pragma once

#include <QFont>

// Sizes are in points, and a point is one logical pixel, as for every other size in the picker.
// Qt's own font points are 1/72 inch, so a font size in our points is converted once, here.
class FontPoints {
public:
    static void apply(QFont& font, double points);
    static QFont systemFont(double points);
};
