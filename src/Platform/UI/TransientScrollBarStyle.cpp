#include "TransientScrollBarStyle.h"

int TransientScrollBarStyle::styleHint(StyleHint hint, const QStyleOption* option,
                                       const QWidget* widget, QStyleHintReturn* returnData) const {
    if (hint == SH_ScrollBar_Transient)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int TransientScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                         const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent:
    case PM_ScrollView_ScrollBarOverlap:
        return thickness;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}
