#include "ZenityEntry.h"

#include "ExternalTool.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int kTimeoutMs = 10000;

QByteArray xdotool(const QStringList& arguments) {
    return ExternalTool::output(QStringLiteral("xdotool"), arguments);
}

} // namespace

ZenityEntry::ZenityEntry() = default;

ZenityEntry::~ZenityEntry() {
    if (isRunning()) {
        process.kill();
        process.waitForFinished();
    }
}

bool ZenityEntry::start(const QString& text) {
    QStringList arguments{QStringLiteral("--entry"), QStringLiteral("--title"),
                          QStringLiteral("Typing target")};
    if (!text.isEmpty())
        arguments << QStringLiteral("--entry-text") << text;
    process.start(QStringLiteral("zenity"), arguments);
    return process.waitForStarted() && waitForWindow() && waitUntilFocused();
}

bool ZenityEntry::waitForWindow() {
    const QDeadlineTimer deadline(kTimeoutMs);
    while (!deadline.hasExpired() && isRunning()) {
        const QByteArray found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--pid"), QString::number(pid())});
        if (!found.isEmpty()) {
            windowId = found.split('\n').first().toULongLong();
            return true;
        }
        QTest::qWait(50);
    }
    return false;
}

bool ZenityEntry::waitUntilFocused() {
    const QDeadlineTimer deadline(kTimeoutMs);
    while (!deadline.hasExpired()) {
        if (xdotool({QStringLiteral("getactivewindow")}).toULongLong() == windowId)
            return true;
        QTest::qWait(50);
    }
    return false;
}

void ZenityEntry::clickOkButton() {
    // "Geometry: 194x119"; the button sits in the bottom-right corner.
    const QString text = QString::fromUtf8(
        xdotool({QStringLiteral("getwindowgeometry"), QString::number(windowId)}));
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(text);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(windowId),
             QString::number(size.captured(1).toInt() - 52),
             QString::number(size.captured(2).toInt() - 25), QStringLiteral("click"),
             QStringLiteral("1")});
}

QByteArray ZenityEntry::pressReturnAndReadOutput() {
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    return waitForExit() ? printed : QByteArray();
}

bool ZenityEntry::waitForExit(int timeoutMs) {
    if (isRunning()) {
        QSignalSpy finished(&process, &QProcess::finished);
        if (!finished.wait(timeoutMs))
            return false;
    }
    printed = process.readAllStandardOutput();
    if (printed.endsWith('\n'))
        printed.chop(1);
    return true;
}
