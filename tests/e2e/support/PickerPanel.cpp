#include "PickerPanel.h"

#include "x11/support/ExternalCommand.h"
#include "x11/support/Xdotool.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace {

int windowInfoValue(const QString& info, const QString& field) {
    const QRegularExpression pattern(QRegularExpression::escape(field) +
                                     QStringLiteral(":\\s*(-?\\d+)"));
    return pattern.match(info).captured(1).toInt();
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

} // namespace

bool PickerPanel::waitUntilShown(int timeoutMs) {
    if (!waitFor([this] { return isShown(); }, timeoutMs))
        return false;
    readGeometry();
    return true;
}

bool PickerPanel::waitUntilHidden(int timeoutMs) {
    return waitFor([this] { return !isShown(); }, timeoutMs);
}

bool PickerPanel::isShown() {
    const quint64 found = visibleWindow();
    if (found != 0)
        window = found;
    return found != 0;
}

quint64 PickerPanel::visibleWindow() {
    const ExternalCommand::Result search =
        ExternalCommand::run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--limit", "1",
                                                         "--class", "^marblequill$"});
    return search.succeeded ? QString::fromUtf8(search.output).trimmed().toULongLong() : 0;
}

QString PickerPanel::windowInfo() const {
    return QString::fromUtf8(
        ExternalCommand::run(QStringLiteral("xwininfo"), {"-id", QString::number(window)}).output);
}

void PickerPanel::readGeometry() {
    const QString info = windowInfo();
    frame = QRect(windowInfoValue(info, "Absolute upper-left X"),
                  windowInfoValue(info, "Absolute upper-left Y"), windowInfoValue(info, "Width"),
                  windowInfoValue(info, "Height"));
}

bool PickerPanel::isOverrideRedirect() const {
    return windowInfo().contains(QStringLiteral("Override Redirect State: yes"));
}

bool PickerPanel::click(const QPoint& panelPoint, int button, const QString& modifier) const {
    const QPoint point = onScreen(panelPoint);
    QStringList arguments{"mousemove", "--sync", QString::number(point.x()),
                          QString::number(point.y())};
    if (!modifier.isEmpty())
        arguments << "keydown" << modifier;
    arguments << "click" << QString::number(button);
    if (!modifier.isEmpty())
        arguments << "keyup" << modifier;
    return ExternalCommand::run(QStringLiteral("xdotool"), arguments).succeeded;
}

bool PickerPanel::clickAcrossCommands(const QPoint& panelPoint, const QString& modifier) const {
    const QPoint point = onScreen(panelPoint);
    return ExternalCommand::run(
               QStringLiteral("xdotool"),
               {"mousemove", "--sync", QString::number(point.x()), QString::number(point.y())})
               .succeeded &&
           Xdotool::keyDown(modifier) && Xdotool::click(1) && Xdotool::keyUp(modifier);
}
