// One picker per display: later starts hand their arguments to the running picker and end,
// over the session bus or, without one, a local socket. This is how a desktop shortcut bound to
// "marblequill --toggle" works the picker.
#include "support/PickerSession.h"
#include "support/SessionBus.h"

#include "TestEnvironment.h"
#include "XvfbServer.h"
#include "x11/support/ExternalCommand.h"
#include "x11/support/WindowProbe.h"
#include "x11/support/Xdotool.h"

#include <QApplication>
#include <QtTest>

#include <memory>

namespace {

struct LaterStart {
    QStringList arguments;
    bool panelShownAfter;
};

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    std::unique_ptr<PickerSession> session;
    std::unique_ptr<SessionBus> bus;

    // Starts marblequill again as the same user; true when it handed `arguments` over and ended.
    bool startAgain(const QStringList& arguments, const QString& route) {
        const qsizetype since = session->printedSoFar();
        AppProcess later;
        later.useHome(session->app().home());
        if (!later.start(arguments) || !later.waitForExit())
            return false;
        const QString described =
            arguments.isEmpty() ? QStringLiteral("(no arguments)") : arguments.join(' ');
        if (later.exitCode() != 0 ||
            later.lines() != QStringList{QStringLiteral("[Marblequill] Marblequill is already "
                                                        "running: handed it %1 over the %2")
                                             .arg(described, route)}) {
            qWarning().noquote() << "the later start printed:" << later.lines();
            return false;
        }
        return session->waitForLineAfter(
            since, QStringLiteral("[Marblequill] Another start handed over ") + described);
    }

    // The two ways a later start reaches the picker: a session bus, or without one a socket.
    static void routes() {
        QTest::addColumn<QString>("route");
        QTest::newRow("no bus") << "local socket";
        QTest::newRow("bus") << "session bus";
    }

    bool startBusFor(const QString& route) {
        if (route != QLatin1String("session bus"))
            return true;
        bus = std::make_unique<SessionBus>();
        return bus->start();
    }

private slots:
    void init() { session = std::make_unique<PickerSession>(); }
    void cleanup() {
        session.reset();
        bus.reset();
    }

    // Whoever starts the program chooses its arguments: logged by either process, a line break
    // in one is written as "\n" and forges no line of its own.
    void handedOverArgumentsCannotForgeALogLine() {
        QVERIFY(session->launch());
        const QString forged = QStringLiteral("[Marblequill] Picker quit by the user");
        const QString escaped = QStringLiteral("xterm\\n") + forged;
        const qsizetype since = session->printedSoFar();
        AppProcess later;
        later.useHome(session->app().home());
        QVERIFY(later.start({QStringLiteral("--target-app"), QStringLiteral("xterm\n") + forged}));
        QVERIFY(later.waitForExit());
        QCOMPARE(later.lines().size(), 1);
        QVERIFY2(later.lines().first().endsWith(escaped + QStringLiteral(" over the local socket")),
                 qPrintable(later.lines().first()));
        QVERIFY(session->waitForLineAfter(
            since, QStringLiteral("[Marblequill] Setting target app to: ") + escaped));
        QVERIFY(!session->app().lines().mid(since).contains(forged));
    }

    // One user logged in on two displays shares one session bus: each display gets a picker of
    // its own, and a later start works the picker of its own display only.
    void eachDisplayHasItsOwnPicker_data() { routes(); }

    void eachDisplayHasItsOwnPicker() {
        QFETCH(QString, route);
        QVERIFY(startBusFor(route));
        QVERIFY(session->launch());
        XvfbServer secondServer;
        QVERIFY(secondServer.start());
        QProcessEnvironment second = QProcessEnvironment::systemEnvironment();
        second.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(secondServer.display()));
        AppProcess secondPicker;
        secondPicker.useHome(session->app().home());
        secondPicker.setBaseUrl(session->service().baseUrl());
        secondPicker.setLauncher({QStringLiteral("/usr/bin/env")}, second);
        QVERIFY(secondPicker.start());
        QVERIFY(secondPicker.waitForLine(QStringLiteral("[Marblequill] App launched")));
        QVERIFY(secondPicker.isRunning());

        // A start on the second display hands over to the second picker, not the first.
        const qsizetype firstSince = session->printedSoFar();
        const qsizetype secondSince = secondPicker.lines().size();
        AppProcess later;
        later.useHome(session->app().home());
        later.setLauncher({QStringLiteral("/usr/bin/env")}, second);
        QVERIFY(later.start({QStringLiteral("--toggle")}));
        QVERIFY(later.waitForExit());
        QCOMPARE(later.lines(), QStringList{QStringLiteral("[Marblequill] Marblequill is "
                                                           "already running: handed it --toggle "
                                                           "over the ") +
                                            route});
        QVERIFY(QTest::qWaitFor(
            [&] {
                return secondPicker.lines()
                    .mid(secondSince)
                    .contains(QStringLiteral("[Marblequill] Another start handed over --toggle"));
            },
            5000));
        QVERIFY(!session->app()
                     .lines()
                     .mid(firstSince)
                     .contains(QStringLiteral("[Marblequill] Another start handed over --toggle")));
        QVERIFY(session->app().isRunning());
        secondPicker.stop();
    }

    void laterStartsWorkTheRunningPicker_data() { routes(); }

    void laterStartsWorkTheRunningPicker() {
        QFETCH(QString, route);
        QVERIFY(startBusFor(route));
        QVERIFY(session->launch());
        QVERIFY(session->openTarget());
        QVERIFY(WindowProbe::moveMouse(PickerSession::restingPointer));

        const QList<LaterStart> steps{
            {{"--toggle"}, true},      {{"--toggle"}, false}, {{"--show-picker"}, true},
            {{"--show-picker"}, true}, {{"--toggle"}, false}, {{}, true},
        };
        for (const LaterStart& step : steps) {
            QVERIFY2(startAgain(step.arguments, route), qPrintable(step.arguments.join(' ')));
            if (step.panelShownAfter) {
                QVERIFY(session->panel().waitUntilShown());
                // Shown from outside, the panel still leaves the keyboard with the user's
                // application, which receives the emoji.
                QCOMPARE(WindowProbe::activeWindow(), session->targetWindow());
            } else {
                QVERIFY(session->panel().waitUntilHidden());
            }
        }
        // The About panel gets the keys (Return closes it): the picker makes way for it.
        QVERIFY(startAgain({QStringLiteral("--about")}, route));
        const QString about = Xdotool::waitForWindow(QStringLiteral("About Marblequill"));
        QVERIFY(!about.isEmpty());
        QVERIFY(Xdotool::activate(about));
        QVERIFY(Xdotool::key({QStringLiteral("Return")}));
        QVERIFY(QTest::qWaitFor(
            [] {
                return ExternalCommand::run(
                           QStringLiteral("xdotool"),
                           {"search", "--onlyvisible", "--name", "^About Marblequill$"})
                    .output.trimmed()
                    .isEmpty();
            },
            5000));
        QVERIFY(!session->panel().isShown());
        QVERIFY(session->app().isRunning());

        // A crashed picker leaves its channel behind: the next start takes it over, and with no
        // picker to toggle, shows its own.
        session->app().kill();
        QVERIFY(session->panel().waitUntilHidden());
        AppProcess next;
        next.useHome(session->app().home());
        QVERIFY(next.start({QStringLiteral("--toggle")}));
        QVERIFY(next.waitForLine(QStringLiteral("[Marblequill] App launched")));
        QVERIFY(next.waitForLine(
            QStringLiteral("[Marblequill] Showing picker due to --toggle argument")));
        QVERIFY(session->panel().waitUntilShown());
        QVERIFY(next.isRunning());
    }
};

MQ_TEST_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
