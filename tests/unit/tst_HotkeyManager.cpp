#include "App/HotkeyManager.h"
#include "Platform/Input/InputPlatform.h"
#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"
#include "common/TestEnvironment.h"
#include "doubles/TestEventTapBackend.h"
#include "doubles/TestInputPlatform.h"

#include <QApplication>

using namespace ModifierFlag;

class HotkeyManagerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { InputPlatform::uninstall(); }
    void init();
    void cleanup() { HotkeyManager::shared().stop(); }

    void recognisesOnlyTheShortcut_data();
    void recognisesOnlyTheShortcut();
    void callbackIsReadWhenTheReactionRuns();
    void startTwiceMakesOneTap();
    void startAfterStopMakesANewTap();
    void reenablesATapTheSystemDisabled();
    void staysQuietWhenTheSystemGrantsNoTaps();

private:
    EventTap::Result press(quint16 keyCode, quint64 flags) {
        return backend().press({InputEventType::keyDown, keyCode, flags, std::nullopt});
    }
    static TestEventTapBackend& backend() {
        return static_cast<TestEventTapBackend&>(
            *InputPlatform::current().backends().eventTapBackend);
    }

    int triggered = 0;
};

void HotkeyManagerTest::initTestCase() {
    InputPlatform::install(TestInputPlatform::create());
    HotkeyManager::shared().onHotkeyTriggered = [this] { ++triggered; };
}

void HotkeyManagerTest::init() {
    triggered = 0;
    backend().setAvailable(true);
    QVERIFY(HotkeyManager::shared().start());
}

void HotkeyManagerTest::recognisesOnlyTheShortcut_data() {
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<qulonglong>("flags");
    QTest::addColumn<bool>("recognised");

    const int space = VirtualKey::Space;
    QTest::newRow("control-command-space") << space << qulonglong(Control | Command) << true;
    QTest::newRow("with caps lock") << space << qulonglong(Control | Command | CapsLock) << true;
    QTest::newRow("with num lock") << space << qulonglong(Control | Command | NumLock) << true;
    QTest::newRow("with shift") << space << qulonglong(Control | Command | Shift) << false;
    QTest::newRow("with option") << space << qulonglong(Control | Command | Option) << false;
    QTest::newRow("command-space") << space << qulonglong(Command) << false;
    QTest::newRow("control-space") << space << qulonglong(Control) << false;
    QTest::newRow("control-command-v")
        << int(VirtualKey::V) << qulonglong(Control | Command) << false;
}

void HotkeyManagerTest::recognisesOnlyTheShortcut() {
    QFETCH(int, keyCode);
    QFETCH(qulonglong, flags);
    QFETCH(bool, recognised);

    const auto expected = recognised ? EventTap::Result::swallow : EventTap::Result::pass;
    QCOMPARE(press(quint16(keyCode), flags), expected);
    // Each press is its own report, made after the press was answered.
    QCOMPARE(press(quint16(keyCode), flags), expected);
    QCOMPARE(triggered, 0);
    QCoreApplication::processEvents();
    QCOMPARE(triggered, recognised ? 2 : 0);
}

void HotkeyManagerTest::callbackIsReadWhenTheReactionRuns() {
    press(VirtualKey::Space, Control | Command);
    int later = 0;
    HotkeyManager::shared().onHotkeyTriggered = [&later] { ++later; };
    QCoreApplication::processEvents();
    HotkeyManager::shared().onHotkeyTriggered = [this] { ++triggered; };
    QCOMPARE(later, 1);
    QCOMPARE(triggered, 0);
}

void HotkeyManagerTest::startTwiceMakesOneTap() {
    QVERIFY(HotkeyManager::shared().start());
    HotkeyManager::shared().stop();
    QVERIFY(!HotkeyManager::shared().isRunning());
    QVERIFY(backend().watchedScopes().empty());
    QCOMPARE(press(VirtualKey::Space, Control | Command), EventTap::Result::pass);
}

void HotkeyManagerTest::startAfterStopMakesANewTap() {
    HotkeyManager::shared().stop();
    HotkeyManager::shared().stop();
    QVERIFY(HotkeyManager::shared().start());
    QCOMPARE(backend().watchedScopes(), std::vector<EventTapScope>{HotkeyManager::shortcut()});
    QCOMPARE(press(VirtualKey::Space, Control | Command), EventTap::Result::swallow);
    QTRY_COMPARE(triggered, 1);
}

void HotkeyManagerTest::reenablesATapTheSystemDisabled() {
    backend().stopTaps();
    QCOMPARE(press(VirtualKey::Space, Control | Command), EventTap::Result::swallow);
    QTRY_COMPARE(triggered, 1);
}

void HotkeyManagerTest::staysQuietWhenTheSystemGrantsNoTaps() {
    backend().setAvailable(false);
    backend().stopTaps();
    QVERIFY(backend().watchedScopes().empty());
    QVERIFY(HotkeyManager::shared().isRunning());
    HotkeyManager::shared().stop();
    QVERIFY(!HotkeyManager::shared().start());
    QVERIFY(!HotkeyManager::shared().isRunning());
}

MQ_TEST_MAIN(HotkeyManagerTest)
#include "tst_HotkeyManager.moc"
