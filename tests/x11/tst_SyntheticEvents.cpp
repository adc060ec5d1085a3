#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"
#include "Platform/X11/X11InputPlatform.h"
#include "common/TestEnvironment.h"
#include "support/ExternalCommand.h"
#include "support/KeyboardLayout.h"
#include "support/XevWindow.h"
#include "support/ZenityEntry.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>

using namespace ModifierFlag;

namespace {

QStringList describe(const std::vector<XevWindow::Key>& keys) {
    QStringList lines;
    for (const XevWindow::Key& key : keys)
        lines << QStringLiteral("%1 %2 0x%3")
                     .arg(key.press ? "press" : "release", key.keysym)
                     .arg(key.state, 0, 16);
    return lines;
}

QByteArray keyboardMapping() {
    return ExternalCommand::run(QStringLiteral("xmodmap"), {QStringLiteral("-pke")}).output;
}

// The layouts a choice must type into, each with its active group.
void addLayoutRows() {
    QTest::addColumn<QString>("layouts");
    QTest::addColumn<int>("group");

    QTest::newRow("us") << "us" << 0;
    QTest::newRow("ru,us with russian active") << "ru,us" << 0;
    QTest::newRow("ru,us with us active") << "ru,us" << 1;
    QTest::newRow("us,ru with russian active") << "us,ru" << 1;
    QTest::newRow("de") << "de" << 0;
}

QByteArray unusedDisplay() {
    for (int number = 500;; ++number) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            return ":" + QByteArray::number(number);
    }
}

} // namespace

// Synthetic keys and accessibility trust on a real X server.
class SyntheticEventsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InputPlatform::install(X11InputPlatform::create()); }
    void cleanupTestCase() { InputPlatform::uninstall(); }

    void postedKeyArrivesWithItsModifiers_data();
    void postedKeyArrivesWithItsModifiers();
    void postedCommandVPastesIntoAGtkEntry_data() { addLayoutRows(); }
    void postedCommandVPastesIntoAGtkEntry();
    void typedTextArrivesWhateverTheLayout_data() { addLayoutRows(); }
    void typedTextArrivesWhateverTheLayout();
    void controlCharactersInTextAreNeverKeys();
    void lentKeysAreGivenBackAfterTyping();
    void keyWithoutAKeyIsRefused();
    void trustedOnAnX11ServerWithXtest();
    void nothingIsGrantedWithoutAnX11Session_data();
    void nothingIsGrantedWithoutAnX11Session();
};

void SyntheticEventsTest::postedKeyArrivesWithItsModifiers_data() {
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<qulonglong>("flags");
    QTest::addColumn<QStringList>("received");

    QTest::newRow("command-v is ctrl+v") << int(VirtualKey::V) << qulonglong(Command)
                                         << QStringList{"press Control_L 0x0", "press v 0x4",
                                                        "release v 0x4", "release Control_L 0x4"};
    QTest::newRow("shift-a") << int(VirtualKey::A) << qulonglong(Shift)
                             << QStringList{"press Shift_L 0x0", "press A 0x1", "release A 0x1",
                                            "release Shift_L 0x1"};
    QTest::newRow("return") << int(VirtualKey::Return) << 0ull
                            << QStringList{"press Return 0x0", "release Return 0x0"};
    QTest::newRow("control-option-space is super+alt+space")
        << int(VirtualKey::Space) << qulonglong(Control | Option)
        << QStringList{"press Super_L 0x0",  "press Alt_L 0x40",   "press space 0x48",
                       "release space 0x48", "release Alt_L 0x48", "release Super_L 0x40"};
}

void SyntheticEventsTest::postedKeyArrivesWithItsModifiers() {
    QFETCH(int, keyCode);
    QFETCH(qulonglong, flags);
    QFETCH(QStringList, received);

    XevWindow receiver;
    QVERIFY(receiver.isReady());
    QVERIFY(InputPlatform::current().syntheticEvents().postKey(quint16(keyCode), flags));
    QTRY_COMPARE(describe(receiver.keys()), received);
}

void SyntheticEventsTest::postedCommandVPastesIntoAGtkEntry() {
    QFETCH(QString, layouts);
    QFETCH(int, group);

    KeyboardLayout layout;
    QVERIFY(layout.set(layouts));
    QVERIFY(layout.activate(group));
    ZenityEntry entry;
    QVERIFY(entry.isReady());
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted \u2713"));
    SyntheticEvents& events = InputPlatform::current().syntheticEvents();
    QVERIFY(events.postKey(VirtualKey::V, Command));
    QVERIFY(events.postKey(VirtualKey::Return, 0));
    QCOMPARE(entry.waitForOutput(), std::optional<QString>(QStringLiteral("pasted \u2713")));
}

void SyntheticEventsTest::typedTextArrivesWhateverTheLayout() {
    QFETCH(QString, layouts);
    QFETCH(int, group);
    // Letters of both scripts, both cases, Latin-1, emoji with a skin tone, a joiner and a flag.
    const QString text =
        QStringLiteral("Heart \u00e9\u00c4 \u0436\u0416 \u2764 \U0001F600 "
                       "\U0001F9D1\U0001F3FD\u200D\U0001F4BB \U0001F1EB\U0001F1F7");

    KeyboardLayout layout;
    QVERIFY(layout.set(layouts));
    QVERIFY(layout.activate(group));
    ZenityEntry entry;
    QVERIFY(entry.isReady());
    SyntheticEvents& events = InputPlatform::current().syntheticEvents();
    QVERIFY(events.typeText(text));
    QVERIFY(events.postKey(VirtualKey::Return, 0));
    QCOMPARE(entry.waitForOutput().value_or(QStringLiteral("(none)")), text);
    QCOMPARE(KeyboardLayout::activeGroup(), group);
}

// A line break typed as Return would end the entry (in a terminal: run the line).
void SyntheticEventsTest::controlCharactersInTextAreNeverKeys() {
    ZenityEntry entry;
    QVERIFY(entry.isReady());
    SyntheticEvents& events = InputPlatform::current().syntheticEvents();
    QVERIFY(events.typeText(QStringLiteral("a\nb\r\tc\x1b\x7f\u0085d")));
    QVERIFY(events.postKey(VirtualKey::Return, 0));
    QCOMPARE(entry.waitForOutput().value_or(QStringLiteral("(none)")), QStringLiteral("abcd"));
}

void SyntheticEventsTest::lentKeysAreGivenBackAfterTyping() {
    XevWindow receiver;
    QVERIFY(receiver.isReady());
    const QByteArray before = keyboardMapping();
    QVERIFY(InputPlatform::current().syntheticEvents().typeText(QStringLiteral("\U0001F600")));
    QVERIFY(receiver.waitForPress(QStringLiteral("U0001F600")));
    QVERIFY(keyboardMapping() != before);
    QTRY_COMPARE_WITH_TIMEOUT(keyboardMapping(), before, 5000);
}

void SyntheticEventsTest::keyWithoutAKeyIsRefused() {
    QVERIFY(!InputPlatform::current().syntheticEvents().postKey(VirtualKey::Unknown, 0));
}

void SyntheticEventsTest::trustedOnAnX11ServerWithXtest() {
    QVERIFY(InputPlatform::current().accessibility().isTrusted());
}

void SyntheticEventsTest::nothingIsGrantedWithoutAnX11Session_data() {
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("waylandDisplay");

    QTest::newRow("no X server") << unusedDisplay() << QByteArray();
    QTest::newRow("wayland session") << QByteArray() << QByteArray("wayland-0");
}

void SyntheticEventsTest::nothingIsGrantedWithoutAnX11Session() {
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, waylandDisplay);

    qputenv("WAYLAND_DISPLAY", waylandDisplay);
    std::unique_ptr<InputPlatform> platform = X11InputPlatform::create(display);
    qunsetenv("WAYLAND_DISPLAY");

    QVERIFY(!platform->accessibility().isTrusted());
    QVERIFY(!platform->eventTaps().createTap(
        EventTapScope::allKeys(),
        [](InputEventType, const InputEvent&) { return EventTap::Result::pass; }));
    QVERIFY(!platform->eventMonitor().addGlobal(InputEventMask::keyDown, [](const InputEvent&) {}));
    QVERIFY(!platform->syntheticEvents().postKey(VirtualKey::V, Command));
    platform->accessibility().requestTrust();
}

MQ_TEST_MAIN(SyntheticEventsTest)
#include "tst_SyntheticEvents.moc"
