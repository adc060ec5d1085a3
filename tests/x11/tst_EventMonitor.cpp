#include "App/HotkeyManager.h"
#include "App/KeyEventInterceptor.h"
#include "Platform/X11/X11InputPlatform.h"
#include "common/TestEnvironment.h"
#include "support/Xdotool.h"
#include "support/XevWindow.h"

#include <QApplication>
#include <QLineEdit>

namespace {

QString describe(const InputEvent& event) {
    if (event.type != InputEventType::keyDown)
        return QStringLiteral("mouse %1").arg(int(event.type));
    return QStringLiteral("key %1 0x%2 %3")
        .arg(event.keyCode)
        .arg(event.modifierFlags, 0, 16)
        .arg(event.characters.value_or(QStringLiteral("-")));
}

} // namespace

// Global and local monitors on a real X server, with presses made by xdotool.
class EventMonitorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void globalMouseDownIsSeenOnce_data();
    void globalMouseDownIsSeenOnce();
    void globalKeyDownIsSeenOnce_data();
    void globalKeyDownIsSeenOnce();
    void keysTakenByTapsAreNotSeenGlobally();
    void keysForThisApplicationAreOnlySeenLocally();

private:
    EventMonitor& monitor() { return InputPlatform::current().eventMonitor(); }
    void watch(quint64 mask) {
        const auto token =
            monitor().addGlobal(mask, [this](const InputEvent& event) { seen << describe(event); });
        QVERIFY(token);
        tokens.push_back(*token);
    }

    std::unique_ptr<XevWindow> receiver;
    std::vector<EventMonitor::Token> tokens;
    QStringList seen;
};

void EventMonitorTest::initTestCase() {
    InputPlatform::install(X11InputPlatform::create());
    receiver = std::make_unique<XevWindow>();
    QVERIFY(receiver->isReady());
    QVERIFY(Xdotool::moveMouseInto(receiver->windowId()));
}

void EventMonitorTest::cleanupTestCase() {
    receiver.reset();
    InputPlatform::uninstall();
}

void EventMonitorTest::init() {
    QVERIFY(receiver->activate());
    seen.clear();
}

void EventMonitorTest::cleanup() {
    for (EventMonitor::Token token : tokens)
        monitor().removeMonitor(token);
    tokens.clear();
}

void EventMonitorTest::globalMouseDownIsSeenOnce_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("left") << 1 << QStringList{"mouse 1"};
    QTest::newRow("right") << 3 << QStringList{"mouse 3"};
    QTest::newRow("middle") << 2 << QStringList{};
    QTest::newRow("wheel") << 4 << QStringList{};
}

void EventMonitorTest::globalMouseDownIsSeenOnce() {
    QFETCH(int, button);
    QFETCH(QStringList, expected);

    watch(InputEventMask::leftMouseDown | InputEventMask::rightMouseDown);
    QVERIFY(Xdotool::click(button));
    // A last left click marks the end of what there is to see.
    QVERIFY(Xdotool::click(1));
    QTRY_VERIFY(!seen.isEmpty() && seen.last() == "mouse 1");
    QTest::qWait(100);
    QCOMPARE(seen, expected + QStringList{"mouse 1"});
}

void EventMonitorTest::globalKeyDownIsSeenOnce_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("letter") << "a" << QStringList{"key 0 0x0 a"};
    QTest::newRow("shift letter") << "shift+a" << QStringList{"key 0 0x20000 A"};
    QTest::newRow("caps lock letter") << "Caps_Lock a Caps_Lock" << QStringList{"key 0 0x10000 A"};
    QTest::newRow("ctrl+super+alt+v") << "ctrl+super+alt+v" << QStringList{"key 9 0x1c0000 \x16"};
    QTest::newRow("escape") << "Escape" << QStringList{"key 53 0x0 \x1b"};
    QTest::newRow("modifier keys alone") << "Shift_L Control_R Super_L" << QStringList{};
}

void EventMonitorTest::globalKeyDownIsSeenOnce() {
    QFETCH(QString, keys);
    QFETCH(QStringList, expected);

    watch(InputEventMask::keyDown);
    QVERIFY(Xdotool::key(keys.split(' ') + QStringList{"x"}));
    QTRY_VERIFY(!seen.isEmpty() && seen.last() == "key 7 0x0 x");
    QTest::qWait(100);
    QCOMPARE(seen, expected + QStringList{"key 7 0x0 x"});
}

void EventMonitorTest::keysTakenByTapsAreNotSeenGlobally() {
    QVERIFY(HotkeyManager::shared().start());
    KeyEventInterceptor interceptor;
    QVERIFY(interceptor.start());
    watch(InputEventMask::keyDown);

    QVERIFY(Xdotool::key({"a", "ctrl+super+space", "Return", "ctrl+c", "ctrl+x"}));
    QTRY_VERIFY(!seen.isEmpty() && seen.last().startsWith("key 7 0x100000"));
    QTest::qWait(100);
    QCOMPARE(seen, (QStringList{"key 8 0x100000 \x03", "key 7 0x100000 \x18"}));
    HotkeyManager::shared().stop();
}

void EventMonitorTest::keysForThisApplicationAreOnlySeenLocally() {
    watch(InputEventMask::keyDown);
    QStringList local;
    const auto token = monitor().addLocal(InputEventMask::keyDown, [&](const InputEvent& event) {
        local << describe(event);
        return event.keyCode == 11 ? std::nullopt : std::optional<InputEvent>(event);
    });
    QVERIFY(token);
    tokens.push_back(*token);
    QLineEdit field;
    field.show();
    field.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&field));

    QVERIFY(Xdotool::key({"a", "b", "c"}));
    QTRY_COMPARE(field.text(), QStringLiteral("ac"));
    QCOMPARE(local, (QStringList{"key 0 0x0 a", "key 11 0x0 b", "key 8 0x0 c"}));
    QVERIFY(seen.isEmpty());
}

MQ_TEST_MAIN(EventMonitorTest)
#include "tst_EventMonitor.moc"
