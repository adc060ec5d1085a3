#pragma once

#include <QColor>

// The desktop's interaction colours, read from the application palette so that they follow the
// user's theme.
class SystemColor {
public:
    // The accent (selection highlight) colour at the given opacity.
    static QColor accent(qreal alpha = 1.0);
    // Text that is present but not the focus of attention.
    static QColor secondaryLabel();
    // Fills that stay in the background, such as placeholders.
    static QColor tertiaryLabel();
    // The face of a control's content, such as a popover's.
    static QColor controlBackground();
    // Hairlines that set areas apart.
    static QColor separator();
};
