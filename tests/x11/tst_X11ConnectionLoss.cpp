#include "App/HotkeyManager.h"
#include "Platform/X11/X11InputPlatform.h"
#include "common/TestEnvironment.h"
#include "support/ExternalCommand.h"

#include <QApplication>

// The input services on an X server of their own that goes away while they run; the
// application's display stays.
class X11ConnectionLossTest : public QObject {
    Q_OBJECT

private slots:
    void tapsReportThemselvesDisabledAndTheProcessCarriesOn();
};

void X11ConnectionLossTest::tapsReportThemselvesDisabledAndTheProcessCarriesOn() {
    QProcess server;
    server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
    QTRY_VERIFY(server.canReadLine());
    const QByteArray display = ":" + server.readLine().trimmed();
    InputPlatform::install(X11InputPlatform::create(display));
    InputPlatform& platform = InputPlatform::current();
    QVERIFY(platform.accessibility().isTrusted());

    QVERIFY(HotkeyManager::shared().start());
    QStringList notices;
    auto tap = platform.eventTaps().createTap(
        EventTapScope::allKeys(), [&](InputEventType type, const InputEvent&) {
            notices << (type == InputEventType::tapDisabled ? "disabled" : "key");
            return EventTap::Result::pass;
        });
    QVERIFY(tap);
    tap->setEnabled(true);
    QVERIFY(platform.eventMonitor().addGlobal(InputEventMask::keyDown, [](const InputEvent&) {}));

    server.kill();
    QVERIFY(ExternalCommand::waitForFinished(server, 5000));
    QTRY_COMPARE(notices, QStringList{"disabled"});
    QVERIFY(!tap->isEnabled());
    QVERIFY(!platform.accessibility().isTrusted());
    QVERIFY(!platform.eventTaps().createTap(EventTapScope::allKeys(), {}));

    // The hot key tried to re-enable its tap and could not; it stays installed until stopped.
    QVERIFY(HotkeyManager::shared().isRunning());
    HotkeyManager::shared().stop();
    QVERIFY(!HotkeyManager::shared().start());
    tap.reset();
    InputPlatform::uninstall();
}

MQ_TEST_MAIN(X11ConnectionLossTest)
#include "tst_X11ConnectionLoss.moc"
