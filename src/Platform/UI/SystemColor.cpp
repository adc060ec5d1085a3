#include "SystemColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

} // namespace

QColor SystemColor::accent(qreal alpha) {
    return withAlpha(QGuiApplication::palette().color(QPalette::Highlight), alpha);
}

QColor SystemColor::secondaryLabel() {
    return withAlpha(QGuiApplication::palette().color(QPalette::WindowText), 0.5);
}

QColor SystemColor::tertiaryLabel() {
    return withAlpha(QGuiApplication::palette().color(QPalette::WindowText), 0.26);
}

QColor SystemColor::controlBackground() {
    return QGuiApplication::palette().color(QPalette::Base);
}

QColor SystemColor::separator() {
    return withAlpha(QGuiApplication::palette().color(QPalette::WindowText), 0.1);
}
