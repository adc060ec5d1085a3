#include "FontPoints.h"

#include <QGuiApplication>
#include <QScreen>

void FontPoints::apply(QFont& font, double points) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    font.setPointSizeF(points * 72.0 / dpi);
}

QFont FontPoints::systemFont(double points) {
    QFont font = QGuiApplication::font();
    apply(font, points);
    return font;
}
