#include "PanelProbe.h"

#include <QProcess>
#include <QtTest>

bool PanelProbe::isShown() {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--class"), QStringLiteral("^marblequill$")});
    // The event loop keeps running meanwhile: the test may serve the picker's downloads.
    const bool finished =
        QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 10000);
    return finished && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}
