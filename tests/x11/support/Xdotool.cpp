#include "Xdotool.h"

#include "ExternalCommand.h"

#include <QDeadlineTimer>
#include <QtTest>

bool Xdotool::key(const QStringList& keys) {
    return run(QStringList{"key"} + keys);
}

bool Xdotool::key(const QStringList& keys, int delayMs) {
    return run(QStringList{"key", "--delay", QString::number(delayMs)} + keys);
}

bool Xdotool::keyDown(const QString& key) {
    return run({"keydown", key});
}

bool Xdotool::keyUp(const QString& key) {
    return run({"keyup", key});
}

bool Xdotool::type(const QString& text) {
    return run({"type", "--", text});
}

bool Xdotool::click(int button) {
    return run({"click", QString::number(button)});
}

QString Xdotool::waitForWindow(const QString& name) {
    const ExternalCommand::Result result = ExternalCommand::run(
        "xdotool", {"search", "--sync", "--limit", "1", "--name", "^" + name + "$"}, 15000);
    return result.succeeded ? QString::fromUtf8(result.output).trimmed() : QString();
}

bool Xdotool::activate(const QString& windowId) {
    // Right after start-up the window manager may not manage the window yet: ask again until
    // the window really has the focus.
    const QDeadlineTimer deadline(10000);
    do {
        run({"windowactivate", "--sync", windowId});
        run({"windowfocus", "--sync", windowId});
        if (focusedWindow() == windowId)
            return true;
        QTest::qWait(50);
    } while (!deadline.hasExpired());
    return false;
}

QString Xdotool::focusedWindow() {
    const ExternalCommand::Result result = ExternalCommand::run("xdotool", {"getwindowfocus"});
    return QString::fromUtf8(result.output).trimmed();
}

bool Xdotool::moveMouseInto(const QString& windowId) {
    return run({"mousemove", "--sync", "--window", windowId, "20", "20"});
}

bool Xdotool::run(const QStringList& arguments) {
    return ExternalCommand::run("xdotool", arguments).succeeded;
}
