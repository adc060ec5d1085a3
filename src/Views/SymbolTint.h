#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// Theme symbols drawn in one colour of the palette. A symbolic icon's own colour suits one kind
// of theme only (Adwaita's #2E3436 vanishes on a dark background), so the picker paints every
// symbol it shows in a colour of the current palette.
class SymbolTint {
public:
    // Every drawn pixel of `pixmap` in `tint`, its coverage kept.
    static QPixmap tinted(const QPixmap& pixmap, const QColor& tint);
    // `symbol` in `tint` at the sizes a line edit or a tool button asks for.
    static QIcon tintedIcon(const QIcon& symbol, const QColor& tint, qreal devicePixelRatio);
};
