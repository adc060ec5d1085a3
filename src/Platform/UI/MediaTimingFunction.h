#pragma once

#include <QEasingCurve>
#include <QPointF>

// The standard timing curves of view animations, as cubic Bézier curves: scrolling and
// highlight fades pace themselves the way the desktop's own animations do.
class MediaTimingFunction {
public:
    static QEasingCurve easeOut();
    static QEasingCurve easeInEaseOut();

private:
    static QEasingCurve cubicBezier(QPointF control1, QPointF control2);
};
