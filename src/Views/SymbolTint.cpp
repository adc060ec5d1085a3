#include "SymbolTint.h"

#include <QPainter>

namespace {
// A line edit's action and a small tool button ask for 16; the rest covers larger styles.
constexpr int iconSizes[] = {16, 18, 22, 24, 32};
} // namespace

QPixmap SymbolTint::tinted(const QPixmap& pixmap, const QColor& tint) {
    QPixmap result = pixmap;
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), tint);
    return result;
}

QIcon SymbolTint::tintedIcon(const QIcon& symbol, const QColor& tint, qreal devicePixelRatio) {
    QIcon icon;
    for (const int side : iconSizes)
        icon.addPixmap(tinted(symbol.pixmap(QSize(side, side), devicePixelRatio), tint));
    return icon;
}
