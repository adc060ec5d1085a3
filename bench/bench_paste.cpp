// From a choice to its outcome on X11, through the whole typing route: the clipboard saved, the
// emoji pasted into a Qt line edit with Ctrl+V and confirmed by the line edit's own read, the
// earlier clipboard back. Beside it, the same with the earlier clipboard held by a slow
// clipboard bridge (100 types, 300 ms each), where the save's one-second budget decides.
// Run under an X server with a window manager: tests/with-xvfb.sh build/bin/bench_paste
#include "Percentile.h"

#include "Managers/TypeManager.h"
#include "Platform/Desktop/DesktopPlatform.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Input/InputPlatform.h"
#include "Platform/X11/X11DesktopPlatform.h"
#include "Platform/X11/X11InputPlatform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <vector>

namespace {

const QString kEmoji = QString::fromUcs4(U"\U0001F600", 1);

// The earlier clipboard: plain text from xclip, or a slow bridge.
bool holdClipboard(QProcess& owner, bool slow) {
    if (slow) {
        owner.start(QStringLiteral(MQ_BINARY_DIR "/bin/mq_slow_clipboard_owner"), {"100", "300"});
        return owner.waitForReadyRead(5000);
    }
    owner.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-quiet", "-i"});
    owner.write("earlier");
    owner.closeWriteChannel();
    return owner.waitForStarted() && QTest::qWaitFor([] {
               QProcess read;
               read.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-o"});
               return read.waitForFinished(2000) && read.readAllStandardOutput() == "earlier";
           });
}

// Milliseconds from the call to the outcome, or -1 when the emoji did not arrive.
double timeOneChoice(QProcess& target, bool slowOwner) {
    QProcess owner;
    if (!holdClipboard(owner, slowOwner))
        return -1;
    std::optional<bool> typed;
    QElapsedTimer clock;
    clock.start();
    TypeManager::shared().typeCharacter(kEmoji, std::nullopt, nullptr,
                                        [&typed](bool success) { typed = success; });
    // A choice that never confirms makes this run a failed one (-1 below).
    (void)QTest::qWaitFor([&typed] { return typed.has_value(); }, 5000);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    // Return makes the line edit print what it got.
    InputPlatform::current().syntheticEvents().postKey(36, 0);
    const bool arrived = QTest::qWaitFor([&target] { return target.canReadLine(); }, 3000) &&
                         QString::fromUtf8(target.readLine()).trimmed() == kEmoji;
    owner.kill();
    owner.waitForFinished();
    return typed.value_or(false) && arrived ? ms : -1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    DesktopPlatform::install(X11DesktopPlatform::create());
    InputPlatform::install(X11InputPlatform::create());
    Log::setSink([](const QString&) {});
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    QProcess target;
    target.start(QStringLiteral(MQ_BINARY_DIR "/bin/mq_line_edit_target"), {"paste target"});
    QTest::qWait(1500);
    TypeManager::shared().storeFrontmostApp();
    for (const bool slow : {false, true}) {
        std::vector<double> samples;
        int lost = 0;
        for (int i = 0; i < (slow ? runs / 4 + 1 : runs); ++i) {
            const double ms = timeOneChoice(target, slow);
            if (ms < 0)
                ++lost;
            else
                samples.push_back(ms);
        }
        reportLatencies(slow ? "choice_to_outcome_slow_clipboard_owner" : "choice_to_outcome",
                        samples);
        std::printf("%s_lost %d\n",
                    slow ? "choice_to_outcome_slow_clipboard_owner" : "choice_to_outcome", lost);
    }
    target.kill();
    target.waitForFinished();
    return 0;
}
