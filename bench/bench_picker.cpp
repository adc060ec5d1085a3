// Times the picker as the user meets it, from outside, over its own connection to the X server:
//   bench_picker hotkey [repeats]   the hot key until the panel is mapped, and until its grid
//                                   shows its first emoji; the picker must be running
//   bench_picker scroll             turns the wheel over the shown grid until it stops moving
//   bench_picker launch <class> <command> [arguments...]
//                                   starts a program until its window (WM_CLASS containing
//                                   <class>) is mapped, and until it shows more than a blank
//                                   surface; the program is left running
// Results are "name value" lines; times in milliseconds.
#include "Percentile.h"
#include "XSession.h"

#include <QColor>
#include <QSet>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<xcb_keysym_t> kHotkey{XKB_KEY_Control_L, XKB_KEY_Super_L, XKB_KEY_space};
// In the panel: the first item of the grid, and the grid itself.
const QRect kFirstItem(8, 52 + 28 + 8, 40, 40);
const QRect kGrid(0, 52, 320, 312);
constexpr int kWaitMs = 5000;
constexpr int kColourfulItem = 100;
constexpr int kDrawnColours = 16;
// Wheel turns that leave the grid as it was before it counts as scrolled to its end.
constexpr int kStillTurns = 8;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int colourfulPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            count += colour.hsvSaturation() >= 100 && colour.value() >= 80 ? 1 : 0;
        }
    return count;
}

int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

std::optional<xcb_window_t> findPanel(XSession& x) {
    for (xcb_window_t window : x.rootChildren()) {
        if (x.windowClass(window).contains(QStringLiteral("marblequill")) &&
            x.geometry(window).size() == QSize(320, 400))
            return window;
    }
    return std::nullopt;
}

// Polls until the panel's first item shows a colour emoji; the time of one poll bounds the
// error.
bool waitForFirstEmoji(XSession& x, xcb_window_t panel, std::vector<double>& pollCosts) {
    const QRect item = kFirstItem.translated(x.geometry(panel).topLeft());
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
    while (Clock::now() < deadline) {
        const Clock::time_point polled = Clock::now();
        const bool drawn = colourfulPixels(x.screenImage(item)) >= kColourfulItem;
        pollCosts.push_back(millisecondsSince(polled));
        if (drawn)
            return true;
    }
    return false;
}

int timeHotkey(int repeats) {
    XSession x;
    const std::optional<xcb_window_t> panel = x.isOpen() ? findPanel(x) : std::nullopt;
    if (!panel) {
        std::fprintf(stderr, "bench_picker: no picker panel on this display\n");
        return 1;
    }
    std::vector<double> mapped, painted, pollCosts;
    for (int round = 0; round < repeats; ++round) {
        const Clock::time_point pressed = Clock::now();
        x.pressChord(kHotkey);
        if (!x.waitForMapState(*panel, true, kWaitMs))
            return 1;
        mapped.push_back(millisecondsSince(pressed));
        if (!waitForFirstEmoji(x, *panel, pollCosts))
            return 1;
        painted.push_back(millisecondsSince(pressed));
        pause(100);
        x.pressChord(kHotkey);
        if (!x.waitForMapState(*panel, false, kWaitMs))
            return 1;
        pause(100);
    }
    reportLatencies("hotkey_to_mapped_ms", mapped);
    reportLatencies("hotkey_to_painted_ms", painted);
    reportLatencies("paint_poll_ms", pollCosts);
    return 0;
}

int scrollToEnd() {
    XSession x;
    const std::optional<xcb_window_t> panel = x.isOpen() ? findPanel(x) : std::nullopt;
    if (!panel || !x.isViewable(*panel)) {
        std::fprintf(stderr, "bench_picker: the picker panel is not shown\n");
        return 1;
    }
    const QRect grid = kGrid.translated(x.geometry(*panel).topLeft());
    x.movePointer(grid.center());
    const Clock::time_point started = Clock::now();
    QImage last = x.screenImage(grid);
    int turns = 0;
    for (int still = 0; still < kStillTurns; ++turns) {
        x.clickButton(5);
        pause(15);
        const QImage now = x.screenImage(grid);
        still = now == last ? still + 1 : 0;
        last = now;
    }
    std::printf("scroll_wheel_turns %d\nscroll_ms %.0f\n", turns - kStillTurns,
                millisecondsSince(started));
    return 0;
}

// Among the managed windows and the unmanaged ones, which are children of the root.
std::optional<xcb_window_t> findWindow(XSession& x, const QString& windowClass) {
    std::vector<xcb_window_t> windows = x.clientWindows();
    const std::vector<xcb_window_t> unmanaged = x.rootChildren();
    windows.insert(windows.end(), unmanaged.begin(), unmanaged.end());
    for (xcb_window_t window : windows) {
        if (x.windowClass(window).contains(windowClass, Qt::CaseInsensitive) &&
            x.isViewable(window))
            return window;
    }
    return std::nullopt;
}

pid_t spawn(char** command) {
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        execvp(command[0], command);
        _exit(127);
    }
    return child;
}

int timeLaunch(const QString& windowClass, char** command) {
    XSession x;
    if (!x.isOpen())
        return 1;
    const Clock::time_point started = Clock::now();
    const pid_t child = spawn(command);
    std::optional<xcb_window_t> window;
    while (!(window = findWindow(x, windowClass))) {
        if (millisecondsSince(started) > 30000)
            return 1;
        pause(1);
    }
    const double mapped = millisecondsSince(started);
    while (distinctColours(x.screenImage(x.geometry(*window))) < kDrawnColours) {
        if (millisecondsSince(started) > 30000)
            return 1;
    }
    std::printf("launch_to_mapped_ms %.1f\nlaunch_to_painted_ms %.1f\nchild %d\nwindow_pid %lld\n",
                mapped, millisecondsSince(started), int(child), x.processOf(*window).value_or(-1));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (mode == "hotkey")
        return timeHotkey(argc > 2 ? std::max(1, std::atoi(argv[2])) : 30);
    if (mode == "scroll")
        return scrollToEnd();
    if (mode == "launch" && argc > 3)
        return timeLaunch(QString::fromLocal8Bit(argv[2]), argv + 3);
    std::fprintf(stderr, "usage: %s hotkey [repeats] | scroll | launch <class> <command>...\n",
                 argv[0]);
    return 2;
}
