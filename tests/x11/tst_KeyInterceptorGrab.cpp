#include "App/HotkeyManager.h"
#include "App/KeyEventInterceptor.h"
#include "Platform/Input/ModifierFlag.h"
#include "Platform/X11/X11InputPlatform.h"
#include "common/LogCapture.h"
#include "common/TestEnvironment.h"
#include "support/KeyPressProbe.h"
#include "support/KeyStrokes.h"
#include "support/KeyboardLayout.h"
#include "support/Xdotool.h"
#include "support/XevWindow.h"
#include "support/ZenityEntry.h"

#include <QApplication>
#include <QClipboard>

#include <thread>

using namespace std::chrono_literals;

namespace {

// Types `keycodes` 10 ms apart on a thread of its own while the main thread is blocked for
// two seconds, and gives the key codes `probe` received before the main thread went on.
std::vector<int> keysReceivedWhileBlocked(const KeyPressProbe& probe,
                                          const std::vector<std::vector<int>>& chords) {
    std::thread typist([&] {
        for (const std::vector<int>& chord : chords) {
            KeyStrokes::chord(chord);
            std::this_thread::sleep_for(10ms);
        }
    });
    std::this_thread::sleep_for(2s);
    const auto unblocked = std::chrono::steady_clock::now();
    typist.join();
    std::vector<int> received;
    for (const KeyPressProbe::Press& press : probe.presses()) {
        if (press.arrival < unblocked)
            received.push_back(press.keycode);
    }
    return received;
}

} // namespace

// Key interception on a real X server while the hot key is installed, typed with xdotool into
// other clients' windows.
class KeyInterceptorGrabTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void keysAreSwallowedAndReported_data();
    void keysAreSwallowedAndReported();
    void lettersFollowTheActiveLayout_data();
    void lettersFollowTheActiveLayout();
    void keysGivenAKeysymMeanwhileStayOut();
    void aKeyTakenUnderALoneAltOrSuperSendsAKeyWithoutKeysym_data();
    void aKeyTakenUnderALoneAltOrSuperSendsAKeyWithoutKeysym();
    void deadKeysComposeWithTheNextKey_data();
    void deadKeysComposeWithTheNextKey();
    void keysReachTheApplicationWhileTheMainThreadIsBlocked();
    void hotkeyDoesNotFreezeTheKeyboardWhileTheMainThreadIsBlocked();
    void hotkeyGoesOnToTheHotkeyTap();
    void shortcutPressedWhileALetterIsHeldStillPasses();
    void stopGivesKeysBackAndRestoresTheHotkey();
    void commandShortcutsWorkInAGtkEntry();

private:
    void attach() {
        interceptor->onSpecialKey = [this](quint16 keyCode, quint64 flags) {
            reports << QStringLiteral("special %1 0x%2").arg(keyCode).arg(flags, 0, 16);
        };
        interceptor->onCharacterInput = [this](const QString& text) { reports << "text " + text; };
    }
    // Sends a Ctrl shortcut, which the interceptor lets through, and waits for the receiver to
    // get it: by then every key sent before it has been delivered or swallowed.
    bool flushKeys() { return Xdotool::key({"ctrl+F12"}) && receiver->waitForPress("F12"); }

    std::unique_ptr<XevWindow> receiver;
    std::unique_ptr<KeyEventInterceptor> interceptor;
    QStringList reports;
    int hotkeys = 0;
};

void KeyInterceptorGrabTest::initTestCase() {
    InputPlatform::install(X11InputPlatform::create());
    HotkeyManager::shared().onHotkeyTriggered = [this] { ++hotkeys; };
    QVERIFY(HotkeyManager::shared().start());
    receiver = std::make_unique<XevWindow>();
    QVERIFY(receiver->isReady());
}

void KeyInterceptorGrabTest::cleanupTestCase() {
    HotkeyManager::shared().stop();
    receiver.reset();
    InputPlatform::uninstall();
}

void KeyInterceptorGrabTest::init() {
    QVERIFY(receiver->activate());
    interceptor = std::make_unique<KeyEventInterceptor>();
    attach();
    QVERIFY(interceptor->start());
    receiver->clear();
    reports.clear();
    hotkeys = 0;
}

void KeyInterceptorGrabTest::cleanup() {
    interceptor.reset();
}

void KeyInterceptorGrabTest::keysAreSwallowedAndReported_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("keysym");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("letter") << "a"
                            << "a" << QStringList{"text a"};
    QTest::newRow("shift gives capitals") << "shift+b"
                                          << "B" << QStringList{"text B"};
    QTest::newRow("space is text") << "space"
                                   << "space" << QStringList{"text  "};
    QTest::newRow("return") << "Return"
                            << "Return" << QStringList{"special 36 0x0"};
    QTest::newRow("shift+escape") << "shift+Escape"
                                  << "Escape" << QStringList{"special 53 0x20000"};
    QTest::newRow("backspace") << "BackSpace"
                               << "BackSpace" << QStringList{"special 51 0x0"};
    QTest::newRow("down") << "Down"
                          << "Down" << QStringList{"special 125 0x0"};
    QTest::newRow("keypad enter") << "KP_Enter"
                                  << "KP_Enter" << QStringList{"special 76 0x0"};
    QTest::newRow("page down") << "Next"
                               << "Next" << QStringList{};
    QTest::newRow("super+letter") << "super+a"
                                  << "a" << QStringList{};
    QTest::newRow("ctrl+super+letter") << "ctrl+super+c"
                                       << "c" << QStringList{};
    QTest::newRow("alt+shift+space (the window manager holds alt+space)")
        << "alt+shift+space"
        << "space" << QStringList{"text  "};
}

void KeyInterceptorGrabTest::keysAreSwallowedAndReported() {
    QFETCH(QString, keys);
    QFETCH(QString, keysym);
    QFETCH(QStringList, expected);

    QVERIFY(Xdotool::key({keys}));
    QVERIFY(flushKeys());
    QTRY_COMPARE(reports, expected);
    QVERIFY(receiver->presses(keysym).empty());
}

void KeyInterceptorGrabTest::lettersFollowTheActiveLayout_data() {
    QTest::addColumn<QString>("layouts");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("text");

    QTest::newRow("ru,us with russian active") << "ru,us" << 0 << QStringLiteral("руфке");
    QTest::newRow("ru,us with us active") << "ru,us" << 1 << "heart";
    QTest::newRow("us,ru with us active") << "us,ru" << 0 << "heart";
    QTest::newRow("us,ru with russian active") << "us,ru" << 1 << QStringLiteral("руфке");
}

void KeyInterceptorGrabTest::lettersFollowTheActiveLayout() {
    QFETCH(QString, layouts);
    QFETCH(int, group);
    QFETCH(QString, text);

    KeyboardLayout layout;
    QVERIFY(layout.set(layouts));
    QVERIFY(layout.activate(group));
    // The keys of h e a r t on a US keyboard, by key code.
    QVERIFY(KeyStrokes::strike({43, 26, 38, 27, 28}));
    QVERIFY(flushKeys());
    QStringList expected;
    for (QChar letter : text)
        expected << QStringLiteral("text ") + letter;
    QTRY_COMPARE(reports, expected);
    // Only the flushing Ctrl+F12 reaches the window (and the releases of the keys taken).
    for (const XevWindow::Key& key : receiver->keys())
        QVERIFY(!key.press || key.keysym == "F12" || key.keysym == "Control_L");
}

// xdotool types a character the layout lacks by giving an unused key code its keysym for the
// stroke, as on-screen keyboards and remote-input tools do, and takes it back at once: such a
// press stays out of the application. Its text reaches the field only if the keymap is read
// before the keysym is taken back.
void KeyInterceptorGrabTest::keysGivenAKeysymMeanwhileStayOut() {
    QVERIFY(Xdotool::type(QStringLiteral("a\u00e9b")));
    QVERIFY(flushKeys());
    QTRY_VERIFY(reports.contains("text b"));
    reports.removeAll(QStringLiteral("text \u00e9"));
    QCOMPARE(reports, (QStringList{"text a", "text b"}));
    for (const XevWindow::Key& key : receiver->keys())
        QVERIFY2(!key.press || key.keysym == "F12" || key.keysym == "Control_L",
                 qPrintable(key.keysym));
}

// The application sees the modifier's press, then a key, then its release: never a lone tap.
// With Shift or Ctrl held as well, their presses have reached it already.
void KeyInterceptorGrabTest::aKeyTakenUnderALoneAltOrSuperSendsAKeyWithoutKeysym_data() {
    QTest::addColumn<QStringList>("modifiers");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("seen");

    const QStringList separated{"press Alt_L", "press NoSymbol", "release NoSymbol",
                                "release Alt_L"};
    QTest::newRow("alt+Return") << QStringList{"Alt_L"} << "Return" << separated;
    QTest::newRow("alt+letter") << QStringList{"Alt_L"} << "a" << separated;
    QTest::newRow("super+Down") << QStringList{"Super_L"} << "Down"
                                << QStringList{"press Super_L", "press NoSymbol",
                                               "release NoSymbol", "release Super_L"};
    QTest::newRow("shift+alt+Return")
        << QStringList{"Shift_L", "Alt_L"}
        << "Return"
        // Alt's key gives Meta_L with Shift.
        << QStringList{"press Shift_L", "press Meta_L", "release Meta_L", "release Shift_L"};
    QTest::newRow("ctrl+super+letter")
        << QStringList{"Control_L", "Super_L"} << "a"
        << QStringList{"press Control_L", "press Super_L", "release Super_L", "release Control_L"};
}

void KeyInterceptorGrabTest::aKeyTakenUnderALoneAltOrSuperSendsAKeyWithoutKeysym() {
    QFETCH(QStringList, modifiers);
    QFETCH(QString, key);
    QFETCH(QStringList, seen);

    for (const QString& modifier : modifiers)
        QVERIFY(Xdotool::keyDown(modifier));
    QVERIFY(Xdotool::key({key}));
    for (auto modifier = modifiers.crbegin(); modifier != modifiers.crend(); ++modifier)
        QVERIFY(Xdotool::keyUp(*modifier));
    QVERIFY(flushKeys());
    QStringList received;
    // The taken key's release reaches the window, with no press to answer for.
    for (const XevWindow::Key& event : receiver->keys()) {
        if (event.keysym != key)
            received << QStringLiteral("%1 %2").arg(event.press ? "press" : "release",
                                                    event.keysym);
    }
    // The flushing shortcut's keys come after.
    QCOMPARE(received.mid(0, seen.size()), seen);
    QVERIFY(receiver->presses(key).empty());
}

void KeyInterceptorGrabTest::deadKeysComposeWithTheNextKey_data() {
    QTest::addColumn<QString>("layouts");
    QTest::addColumn<std::vector<int>>("keycodes");
    QTest::addColumn<QStringList>("expected");

    // Key codes: 49 left of 1, 21 left of Backspace, 34 right of P, 26 e, 38 a, 65 space.
    QTest::newRow("de circumflex, e") << "de" << std::vector<int>{49, 26} << QStringList{"text ê"};
    QTest::newRow("de acute, a") << "de" << std::vector<int>{21, 38} << QStringList{"text á"};
    QTest::newRow("de circumflex, space")
        << "de" << std::vector<int>{49, 65} << QStringList{"text ^"};
    QTest::newRow("fr circumflex, e, then a")
        << "fr" << std::vector<int>{34, 26, 38} << QStringList{"text ê", "text q"};
}

void KeyInterceptorGrabTest::deadKeysComposeWithTheNextKey() {
    QFETCH(QString, layouts);
    QFETCH(std::vector<int>, keycodes);
    QFETCH(QStringList, expected);

    KeyboardLayout layout;
    QVERIFY(layout.set(layouts));
    QVERIFY(KeyStrokes::strike(keycodes));
    QVERIFY(flushKeys());
    QTRY_COMPARE(reports, expected);
}

void KeyInterceptorGrabTest::keysReachTheApplicationWhileTheMainThreadIsBlocked() {
    LogCapture log;
    KeyPressProbe probe;
    QVERIFY(probe.isReady());
    // a s d f g
    QCOMPARE(keysReceivedWhileBlocked(probe, {{38}, {39}, {40}, {41}, {42}}),
             (std::vector<int>{38, 39, 40, 41, 42}));
    // The keys went to the application: the picker does not take them up afterwards.
    QTRY_COMPARE(log.countStartingWith("[EventTap] A key press waited too long"), 5);
    QVERIFY(reports.isEmpty());
    QCOMPARE(probe.presses().size(), size_t(5));
}

void KeyInterceptorGrabTest::hotkeyDoesNotFreezeTheKeyboardWhileTheMainThreadIsBlocked() {
    interceptor->stop();
    KeyPressProbe probe;
    QVERIFY(probe.isReady());
    // Ctrl+Super+Space, then a
    // The modifier keys always reach the application; the hot key's Space does not.
    QCOMPARE(keysReceivedWhileBlocked(probe, {{37, 133, 65}, {38}}),
             (std::vector<int>{37, 133, 38}));
    QTRY_COMPARE(hotkeys, 1);
}

void KeyInterceptorGrabTest::hotkeyGoesOnToTheHotkeyTap() {
    QVERIFY(Xdotool::key({"ctrl+super+space"}));
    QVERIFY(flushKeys());
    QTRY_COMPARE(hotkeys, 1);
    QVERIFY(reports.isEmpty());
    QVERIFY(receiver->presses("space").empty());
}

void KeyInterceptorGrabTest::shortcutPressedWhileALetterIsHeldStillPasses() {
    QVERIFY(Xdotool::keyDown("a"));
    QVERIFY(Xdotool::key({"ctrl+c"}));
    QVERIFY(Xdotool::keyUp("a"));
    QVERIFY(flushKeys());
    const auto copies = receiver->presses("c");
    QCOMPARE(copies.size(), size_t(1));
    QCOMPARE(copies[0].state, 0x4u);
    QVERIFY(receiver->presses("a").empty());
    QVERIFY(reports.contains("text a"));
}

void KeyInterceptorGrabTest::stopGivesKeysBackAndRestoresTheHotkey() {
    interceptor->stop();
    QVERIFY(Xdotool::key({"a", "space", "ctrl+super+space"}));
    QVERIFY(flushKeys());
    QCOMPARE(receiver->presses("a").size(), size_t(1));
    QCOMPARE(receiver->presses("space").size(), size_t(1));
    QTRY_COMPARE(hotkeys, 1);
    QVERIFY(reports.isEmpty());
}

void KeyInterceptorGrabTest::commandShortcutsWorkInAGtkEntry() {
    ZenityEntry entry;
    QVERIFY(entry.isReady());
    QGuiApplication::clipboard()->setText(QStringLiteral("alpha beta"));

    // Typed letters stay out of the entry; Ctrl+V pastes, Ctrl+Backspace deletes a word,
    // Ctrl+A and Ctrl+C copy what is left; Return and Escape do not reach the dialog.
    QVERIFY(Xdotool::type(QStringLiteral("xy")));
    QVERIFY(Xdotool::key({"ctrl+v", "ctrl+BackSpace", "ctrl+a", "ctrl+c", "Return", "Escape"}));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("alpha "));
    QTRY_COMPARE(reports, (QStringList{"text x", "text y", "special 36 0x0", "special 53 0x0"}));
    QVERIFY(entry.isRunning());

    interceptor->stop();
    QVERIFY(Xdotool::type(QStringLiteral("abc")));
    QVERIFY(Xdotool::key({"Return"}));
    QCOMPARE(entry.waitForOutput(), std::optional<QString>(QStringLiteral("abc")));
}

MQ_TEST_MAIN(KeyInterceptorGrabTest)
#include "tst_KeyInterceptorGrab.moc"
