#include "MediaTimingFunction.h"

QEasingCurve MediaTimingFunction::easeOut() {
    return cubicBezier({0.0, 0.0}, {0.58, 1.0});
}

QEasingCurve MediaTimingFunction::easeInEaseOut() {
    return cubicBezier({0.42, 0.0}, {0.58, 1.0});
}

QEasingCurve MediaTimingFunction::cubicBezier(QPointF control1, QPointF control2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(control1, control2, {1.0, 1.0});
    return curve;
}
