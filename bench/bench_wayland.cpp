// Times the picker on a headless sway of its own, as the user meets it:
//   bench_wayland [repeats]
// toggle_mapped: from the compositor's key press of Ctrl+Super+Space (bound to
//   `marblequill --toggle`) until sway shows the panel mapped with the focus. A Wayland surface
//   maps with its first buffer, so this is the panel painted too.
// return_typed: from Return on the chosen emoji until its bytes are in the terminal (foot).
// Results are "name value" lines; times in milliseconds.
#include "Percentile.h"
#include "support/SwaySession.h"
#include "support/WaylandPickerSession.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double millisecondsSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    if (const QString missing = SwaySession::missingProgram(); !missing.isEmpty()) {
        std::fprintf(stderr, "bench_wayland: %s is not installed\n", qPrintable(missing));
        return 1;
    }
    WaylandPickerSession session;
    if (!session.launch() || !session.openTarget(WaylandPickerSession::Target::terminal)) {
        std::fprintf(stderr, "bench_wayland: the session did not start\n");
        return 1;
    }
    const QString emoji = QStringLiteral("😀");
    std::vector<double> mapped;
    std::vector<double> typed;
    for (int i = 1; i <= repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!session.toggle(true))
            return 1;
        mapped.push_back(millisecondsSince(timer));
        if (!session.search(QStringLiteral("cheerful")))
            return 1;
        timer.restart();
        if (!session.keyboard().press(QStringLiteral("Return")) ||
            !session.waitForTerminalBytes(i * emoji.toUtf8().size()))
            return 1;
        typed.push_back(millisecondsSince(timer));
        QTest::qWait(200);
    }
    reportLatencies("toggle_mapped", mapped);
    reportLatencies("return_typed", typed);
    return 0;
}
