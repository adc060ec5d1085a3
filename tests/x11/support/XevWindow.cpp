#include "XevWindow.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QtTest>

XevWindow::XevWindow()
    : window("xev", "xev", {"-event", "keyboard", "-name", "%name"}) {}

const std::vector<XevWindow::Key>& XevWindow::keys() {
    read();
    return received;
}

std::vector<XevWindow::Key> XevWindow::presses(const QString& keysym) {
    std::vector<Key> found;
    for (const Key& key : keys()) {
        if (key.press && key.keysym == keysym)
            found.push_back(key);
    }
    return found;
}

bool XevWindow::waitForPress(const QString& keysym, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (presses(keysym).empty()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

void XevWindow::clear() {
    read();
    received.clear();
}

void XevWindow::read() {
    // xev writes one block per event:
    //   KeyPress event, serial 28, synthetic NO, window 0x600001,
    //       root 0x50d, subw 0x0, time 1107368, (89,82), root:(640,400),
    //       state 0x44, keycode 65 (keysym 0x20, space), same_screen YES,
    static const QRegularExpression block(
        R"((KeyPress|KeyRelease) event,[^\n]*\n[^\n]*\n\s*state (0x[0-9a-f]+), keycode (\d+) )"
        R"(\(keysym 0x[0-9a-f]+, ([^)]+)\))");
    pending += QString::fromUtf8(window.process().readAllStandardOutput());
    qsizetype consumed = 0;
    for (auto match = block.globalMatch(pending); match.hasNext();) {
        const QRegularExpressionMatch event = match.next();
        received.push_back({event.captured(1) == "KeyPress", event.captured(3).toInt(),
                            event.captured(2).toUInt(nullptr, 16), event.captured(4)});
        consumed = event.capturedEnd();
    }
    pending.remove(0, consumed);
}
