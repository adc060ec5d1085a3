#include "App/HotkeyManager.h"
#include "Platform/X11/X11InputPlatform.h"
#include "common/TestEnvironment.h"
#include "support/Xdotool.h"
#include "support/XevWindow.h"

#include <QApplication>

// The global shortcut on a real X server, typed with xdotool into another client's window.
class HotkeyGrabTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void hotkeyIsSwallowedAndReportedOnce();
    void otherCombinationsReachTheFocusedWindow_data();
    void otherCombinationsReachTheFocusedWindow();
    void locksDoNotChangeTheMatch_data();
    void locksDoNotChangeTheMatch();
    void eachPressIsReportedOnce();
    void heldHotkeyReportsEachRepeat();

private:
    // Sends a key no tap takes and waits for the receiver to get it: by then every key sent
    // before it has been delivered or swallowed.
    bool flushKeys() { return Xdotool::key({"x"}) && receiver->waitForPress("x"); }

    std::unique_ptr<XevWindow> receiver;
    int triggered = 0;
};

void HotkeyGrabTest::initTestCase() {
    InputPlatform::install(X11InputPlatform::create());
    HotkeyManager::shared().onHotkeyTriggered = [this] { ++triggered; };
    QVERIFY(HotkeyManager::shared().start());
    receiver = std::make_unique<XevWindow>();
    QVERIFY(receiver->isReady());
}

void HotkeyGrabTest::cleanupTestCase() {
    HotkeyManager::shared().stop();
    receiver.reset();
    InputPlatform::uninstall();
}

void HotkeyGrabTest::init() {
    QCoreApplication::processEvents();
    triggered = 0;
    receiver->clear();
}

void HotkeyGrabTest::hotkeyIsSwallowedAndReportedOnce() {
    QVERIFY(Xdotool::key({"ctrl+super+space"}));
    QVERIFY(flushKeys());
    QTRY_COMPARE(triggered, 1);
    QVERIFY(receiver->presses("space").empty());
    // Ctrl and Super themselves are never taken.
    QCOMPARE(receiver->presses("Control_L").size(), size_t(1));
    QCOMPARE(receiver->presses("Super_L").size(), size_t(1));
}

void HotkeyGrabTest::otherCombinationsReachTheFocusedWindow_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<unsigned>("state");

    QTest::newRow("ctrl+shift+super+space") << "ctrl+shift+super+space" << 0x45u;
    QTest::newRow("ctrl+alt+super+space") << "ctrl+alt+super+space" << 0x4cu;
    QTest::newRow("ctrl+space") << "ctrl+space" << 0x4u;
    QTest::newRow("super+space") << "super+space" << 0x40u;
    QTest::newRow("space") << "space" << 0x0u;
}

void HotkeyGrabTest::otherCombinationsReachTheFocusedWindow() {
    QFETCH(QString, keys);
    QFETCH(unsigned, state);

    QVERIFY(Xdotool::key({keys}));
    QVERIFY(flushKeys());
    const auto spaces = receiver->presses("space");
    QCOMPARE(spaces.size(), size_t(1));
    QCOMPARE(spaces[0].state, state);
    QCoreApplication::processEvents();
    QCOMPARE(triggered, 0);
}

void HotkeyGrabTest::locksDoNotChangeTheMatch_data() {
    QTest::addColumn<QString>("lock");
    QTest::newRow("caps lock") << "Caps_Lock";
    QTest::newRow("num lock") << "Num_Lock";
}

void HotkeyGrabTest::locksDoNotChangeTheMatch() {
    QFETCH(QString, lock);

    QVERIFY(Xdotool::key({lock}));
    QVERIFY(Xdotool::key({"ctrl+super+space"}));
    QVERIFY(Xdotool::key({lock}));
    QVERIFY(flushKeys());
    QTRY_COMPARE(triggered, 1);
    QVERIFY(receiver->presses("space").empty());
}

void HotkeyGrabTest::eachPressIsReportedOnce() {
    QVERIFY(Xdotool::key({"ctrl+super+space", "ctrl+super+space", "ctrl+super+space"}));
    QVERIFY(flushKeys());
    QTRY_COMPARE(triggered, 3);
    QTest::qWait(200);
    QCOMPARE(triggered, 3);
    QVERIFY(receiver->presses("space").empty());
}

void HotkeyGrabTest::heldHotkeyReportsEachRepeat() {
    QVERIFY(Xdotool::keyDown("ctrl+super+space"));
    QTRY_VERIFY_WITH_TIMEOUT(triggered >= 3, 5000);
    // Space first: its repeats without Ctrl and Super would be plain spaces.
    QVERIFY(Xdotool::keyUp("space"));
    QVERIFY(Xdotool::keyUp("ctrl+super"));
    QVERIFY(flushKeys());
    QVERIFY(receiver->presses("space").empty());
}

MQ_TEST_MAIN(HotkeyGrabTest)
#include "tst_HotkeyGrab.moc"
