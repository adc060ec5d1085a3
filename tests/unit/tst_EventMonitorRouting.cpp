#include "Platform/Input/EventMonitor.h"
#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"
#include "common/TestEnvironment.h"
#include "doubles/TestGlobalEventSource.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>

using namespace ModifierFlag;

// How monitors route events: local ones through the application's key presses, global ones
// from the system's source.
class EventMonitorRoutingTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { field.reset(); }

    void localMonitorSeesEachPressOnceAndMayConsumeIt_data();
    void localMonitorSeesEachPressOnceAndMayConsumeIt();
    void modifierKeysAreNoPresses();
    void consumedPressStopsLaterMonitors();
    void removedLocalMonitorSeesNothing();
    void globalMonitorsGetTheirTypesWhileTheSourceRuns();
    void keysForThisApplicationAreNotGlobal();
    void focusLeavingIsAnotherApplicationsEvent();

private:
    std::unique_ptr<QLineEdit> field;
};

void EventMonitorRoutingTest::init() {
    field = std::make_unique<QLineEdit>();
    field->show();
    field->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(field.get()));
}

void EventMonitorRoutingTest::localMonitorSeesEachPressOnceAndMayConsumeIt_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("consume");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<qulonglong>("flags");
    QTest::addColumn<QString>("characters");
    QTest::addColumn<QString>("fieldText");

    QTest::newRow("letter let through")
        << int(Qt::Key_A) << int(Qt::NoModifier) << false << int(VirtualKey::A) << 0ull << "a"
        << "a";
    QTest::newRow("letter consumed")
        << int(Qt::Key_A) << int(Qt::NoModifier) << true << int(VirtualKey::A) << 0ull << "a"
        << "";
    QTest::newRow("shift letter") << int(Qt::Key_B) << int(Qt::ShiftModifier) << false
                                  << int(VirtualKey::B) << qulonglong(Shift) << "B"
                                  << "B";
    QTest::newRow("ctrl is command") << int(Qt::Key_C) << int(Qt::ControlModifier) << true
                                     << int(VirtualKey::C) << qulonglong(Command) << "\x03"
                                     << "";
    QTest::newRow("meta is control, alt is option")
        << int(Qt::Key_Return) << int(Qt::MetaModifier | Qt::AltModifier) << true
        << int(VirtualKey::Return) << qulonglong(Control | Option) << "\r"
        << "";
    QTest::newRow("shift-tab is tab with shift")
        << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << true << int(VirtualKey::Tab)
        << qulonglong(Shift) << "\t"
        << "";
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true
                                  << int(VirtualKey::KeypadEnter) << 0ull << "\r"
                                  << "";
}

void EventMonitorRoutingTest::localMonitorSeesEachPressOnceAndMayConsumeIt() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, consume);
    QFETCH(int, keyCode);
    QFETCH(qulonglong, flags);
    QFETCH(QString, characters);
    QFETCH(QString, fieldText);

    TestGlobalEventSource source;
    EventMonitor monitor(source);
    std::vector<InputEvent> seen;
    QVERIFY(monitor.addLocal(InputEventMask::keyDown, [&](const InputEvent& event) {
        seen.push_back(event);
        return consume ? std::nullopt : std::optional<InputEvent>(event);
    }));

    QTest::sendKeyEvent(QTest::Click, field->windowHandle(), Qt::Key(key), characters,
                        Qt::KeyboardModifiers(modifiers));
    QCOMPARE(seen.size(), size_t(1));
    QCOMPARE(seen[0].type, InputEventType::keyDown);
    QCOMPARE(int(seen[0].keyCode), keyCode);
    QCOMPARE(seen[0].modifierFlags, flags);
    QCOMPARE(seen[0].characters.value_or(QString()), characters);
    QCOMPARE(field->text(), fieldText);
}

void EventMonitorRoutingTest::modifierKeysAreNoPresses() {
    TestGlobalEventSource source;
    EventMonitor monitor(source);
    std::vector<quint16> seen;
    monitor.addLocal(InputEventMask::keyDown, [&](const InputEvent& event) {
        seen.push_back(event.keyCode);
        return std::optional<InputEvent>(event);
    });
    // Presses Ctrl, Shift and Meta before the key itself.
    QTest::keyClick(field->windowHandle(), Qt::Key_Z,
                    Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier);
    QCOMPARE(seen, std::vector<quint16>{VirtualKey::Z});
}

void EventMonitorRoutingTest::consumedPressStopsLaterMonitors() {
    TestGlobalEventSource source;
    EventMonitor monitor(source);
    QStringList order;
    monitor.addLocal(InputEventMask::keyDown, [&](const InputEvent&) -> std::optional<InputEvent> {
        order << "first";
        return std::nullopt;
    });
    monitor.addLocal(InputEventMask::keyDown, [&](const InputEvent& event) {
        order << "second";
        return std::optional<InputEvent>(event);
    });
    QTest::keyClick(field->windowHandle(), Qt::Key_X);
    QCOMPARE(order, QStringList{"first"});
    QCOMPARE(field->text(), QString());
}

void EventMonitorRoutingTest::removedLocalMonitorSeesNothing() {
    TestGlobalEventSource source;
    EventMonitor monitor(source);
    int seen = 0;
    const auto token = monitor.addLocal(InputEventMask::keyDown, [&](const InputEvent&) {
        ++seen;
        return std::optional<InputEvent>();
    });
    QVERIFY(token);
    QVERIFY(!monitor.addLocal(InputEventMask::leftMouseDown,
                              [](const InputEvent& event) { return std::optional(event); }));
    monitor.removeMonitor(*token);
    QTest::keyClick(field->windowHandle(), Qt::Key_X);
    QCOMPARE(seen, 0);
    QCOMPARE(field->text(), QStringLiteral("x"));
}

void EventMonitorRoutingTest::globalMonitorsGetTheirTypesWhileTheSourceRuns() {
    field.reset(); // no window of ours under the pointer or with the focus
    TestGlobalEventSource source;
    EventMonitor monitor(source);
    QStringList seen;
    const auto mouse = monitor.addGlobal(
        InputEventMask::leftMouseDown | InputEventMask::rightMouseDown,
        [&](const InputEvent& event) { seen << QStringLiteral("mouse %1").arg(int(event.type)); });
    const auto keys = monitor.addGlobal(InputEventMask::keyDown, [&](const InputEvent& event) {
        seen << QStringLiteral("key %1").arg(event.keyCode);
    });
    QVERIFY(mouse && keys && source.isRunning());

    source.send({InputEventType::leftMouseDown, 0, 0, std::nullopt});
    source.send({InputEventType::keyDown, VirtualKey::Escape, 0, std::nullopt});
    source.send({InputEventType::rightMouseDown, 0, 0, std::nullopt});
    QCOMPARE(seen, (QStringList{"mouse 1", "key 53", "mouse 3"}));

    monitor.removeMonitor(*mouse);
    QVERIFY(source.isRunning());
    monitor.removeMonitor(*keys);
    QVERIFY(!source.isRunning());

    source.setAvailable(false);
    QVERIFY(!monitor.addGlobal(InputEventMask::keyDown, [](const InputEvent&) {}));
}

void EventMonitorRoutingTest::keysForThisApplicationAreNotGlobal() {
    TestGlobalEventSource source;
    EventMonitor monitor(source);
    int seen = 0;
    monitor.addGlobal(InputEventMask::keyDown, [&](const InputEvent&) { ++seen; });
    source.send({InputEventType::keyDown, VirtualKey::A, 0, QStringLiteral("a")});
    QCOMPARE(seen, 0);
    field.reset();
    source.send({InputEventType::keyDown, VirtualKey::A, 0, QStringLiteral("a")});
    QCOMPARE(seen, 1);
}

// The report may come while our window still has the focus and lies under the last pointer
// position known to us: it is about the window that took the focus all the same.
void EventMonitorRoutingTest::focusLeavingIsAnotherApplicationsEvent() {
    QCursor::setPos(field->mapToGlobal(field->rect().center()));
    QCOMPARE(QGuiApplication::topLevelAt(QCursor::pos()), field->windowHandle());
    TestGlobalEventSource source;
    EventMonitor monitor(source);
    QList<InputEventType> seen;
    monitor.addGlobal(InputEventMask::leftMouseDown | InputEventMask::applicationDeactivated,
                      [&](const InputEvent& event) { seen << event.type; });
    source.send({InputEventType::leftMouseDown, 0, 0, std::nullopt});
    source.send({InputEventType::applicationDeactivated, 0, 0, std::nullopt});
    QCOMPARE(seen, QList<InputEventType>{InputEventType::applicationDeactivated});
}

MQ_TEST_MAIN(EventMonitorRoutingTest)
#include "tst_EventMonitorRouting.moc"
