#include "WindowProbe.h"

#include "ExternalCommand.h"
#include "ZenityEntry.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTest>

namespace {

QString xdotool(const QStringList& arguments) {
    const ExternalCommand::Result result =
        ExternalCommand::run(QStringLiteral("xdotool"), arguments);
    return result.succeeded ? QString::fromUtf8(result.output).trimmed() : QString();
}

QString id(quint64 window) {
    return QString::number(window);
}

} // namespace

quint64 WindowProbe::activeWindow() {
    return xdotool({"getactivewindow"}).toULongLong();
}

quint64 WindowProbe::focusedWindow() {
    return xdotool({"getwindowfocus"}).toULongLong();
}

quint64 WindowProbe::focusedActiveWindow() {
    const QDeadlineTimer deadline(10000);
    do {
        const quint64 focused = focusedWindow();
        if (focused != 0 && activeWindow() == focused)
            return focused;
        QTest::qWait(20);
    } while (!deadline.hasExpired());
    return 0;
}

qint64 WindowProbe::processOf(quint64 window) {
    return xdotool({"getwindowpid", id(window)}).toLongLong();
}

QString WindowProbe::nameOf(quint64 window) {
    return xdotool({"getwindowname", id(window)});
}

QString WindowProbe::classNameOf(quint64 window) {
    const ExternalCommand::Result result =
        ExternalCommand::run(QStringLiteral("xprop"), {"-id", id(window), "WM_CLASS"});
    return QString::fromUtf8(result.output).section(QLatin1Char('"'), 3, 3);
}

bool WindowProbe::exists(quint64 window) {
    return ExternalCommand::run(QStringLiteral("xdotool"), {"getwindowname", id(window)}).succeeded;
}

// A synchronous move to where the pointer already is would wait for a motion that never comes.
bool WindowProbe::moveMouse(const QPoint& point) {
    if (mouseLocation() == point)
        return true;
    return ExternalCommand::run(
               QStringLiteral("xdotool"),
               {"mousemove", "--sync", QString::number(point.x()), QString::number(point.y())})
        .succeeded;
}

std::optional<QPoint> WindowProbe::mouseLocation() {
    // "x:640 y:100 screen:0 window:123"
    const QRegularExpressionMatch location =
        QRegularExpression(QStringLiteral("x:(-?\\d+) y:(-?\\d+)"))
            .match(xdotool({"getmouselocation"}));
    if (!location.hasMatch())
        return std::nullopt;
    return QPoint(location.captured(1).toInt(), location.captured(2).toInt());
}

bool WindowProbe::clickAt(const QPoint& point) {
    return moveMouse(point) &&
           ExternalCommand::run(QStringLiteral("xdotool"), {"click", "1"}).succeeded;
}

bool WindowProbe::clickZenityOkButton(quint64 window) {
    // "Geometry: 194x119"
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)"))
            .match(xdotool({"getwindowgeometry", id(window)}));
    const std::optional<int> zenity = ZenityEntry::majorVersion();
    if (!size.hasMatch() || !zenity)
        return false;
    // GTK 3 puts the button in the corner; GTK 4 (zenity 4) sets the two buttons, each about
    // 120 by 44, side by side inside a wider margin.
    const QPoint fromCorner = *zenity >= 4 ? QPoint(89, 52) : QPoint(52, 25);
    return ExternalCommand::run(QStringLiteral("xdotool"),
                                {"mousemove", "--window", id(window),
                                 QString::number(size.captured(1).toInt() - fromCorner.x()),
                                 QString::number(size.captured(2).toInt() - fromCorner.y()),
                                 "click", "1"})
        .succeeded;
}
