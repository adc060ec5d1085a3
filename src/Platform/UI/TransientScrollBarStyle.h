#pragma once

#include <QProxyStyle>

// Scroll bars that lie over the content and show only while scrolling or hovered, so the
// content keeps its full width (a grid's items per row follow from that width).
class TransientScrollBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int thickness = 8;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
};
