// Times the picker on a headless sway of its own, as the user meets it:
//   bench_wayland [repeats]
// toggle_mapped: from the compositor's key press of Ctrl+Super+Space (bound to
//   `marblequill --toggle`) until sway shows the panel mapped with the focus. A Wayland surface
//   maps with its first buffer, so this is the panel painted too.
// return_typed: from Return on the chosen emoji until its bytes are in the terminal (foot).
// return_chromium: from Return until a page in Chromium on Wayland holds the emoji (exactly);
//   return_chromium_arrived says for how many of the choices it did within 5 s.
// Results are "name value" lines; times in milliseconds.
#include "Percentile.h"
#include "support/SwaySession.h"
#include "support/WaylandApplicationTarget.h"
#include "support/WaylandPickerSession.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kArrivalTimeoutMs = 5000;

double millisecondsSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Return to arrival of `repeats` choices of the grinning face into Chromium; a choice that
// does not arrive exactly counts as missing.
void measureChromium(WaylandPickerSession& session, int repeats) {
    WaylandApplicationTarget chromium(session.sway(), WaylandApplicationTarget::Kind::Chromium);
    if (!chromium.start()) {
        std::fprintf(stderr, "bench_wayland: Chromium did not start\n");
        return;
    }
    const QByteArray emoji = QStringLiteral("😀").toUtf8();
    std::vector<double> typed;
    QByteArray expected;
    for (int i = 1; i <= repeats; ++i) {
        if (!session.toggle(true) || !session.search(QStringLiteral("cheerful")))
            return;
        expected += emoji;
        QElapsedTimer timer;
        timer.start();
        if (!session.keyboard().press(QStringLiteral("Return")))
            return;
        if (QTest::qWaitFor([&] { return chromium.contents() == expected; }, kArrivalTimeoutMs))
            typed.push_back(millisecondsSince(timer));
        // What did arrive is the base of the next choice.
        expected = chromium.contents().value_or(QByteArray());
        QTest::qWait(200);
    }
    std::printf("return_chromium_arrived %zu of %d\n", typed.size(), repeats);
    if (!typed.empty())
        reportLatencies("return_chromium", typed);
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
    std::fflush(stdout);
    measureChromium(session, repeats);
    return 0;
}
