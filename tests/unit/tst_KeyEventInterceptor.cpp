#include "App/KeyEventInterceptor.h"
#include "Platform/Input/InputPlatform.h"
#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"
#include "common/TestEnvironment.h"
#include "doubles/TestEventTapBackend.h"
#include "doubles/TestInputPlatform.h"

#include <QApplication>

using namespace ModifierFlag;

namespace {

// What the interceptor reported, in one comparable line: "special 53 0x20000", "text a".
struct Reports {
    QStringList lines;

    void attach(KeyEventInterceptor& interceptor) {
        interceptor.onSpecialKey = [this](quint16 keyCode, quint64 flags) {
            lines << QStringLiteral("special %1 0x%2").arg(keyCode).arg(flags, 0, 16);
        };
        interceptor.onCharacterInput = [this](const QString& text) {
            lines << QStringLiteral("text ") + text;
        };
    }
};

std::optional<QString> textOf(bool hasText, const QString& text) {
    return hasText ? std::optional<QString>(text) : std::nullopt;
}

} // namespace

class KeyEventInterceptorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InputPlatform::install(TestInputPlatform::create()); }
    void cleanupTestCase() { InputPlatform::uninstall(); }

    void classifiesEveryKeyPress_data();
    void classifiesEveryKeyPress();
    void reportsNothingOnceStopped();
    void stopDropsCallbacksOnlyWhenActive();
    void startFailsWithoutTaps();
    void tapSwallowsWhatTheClassificationSwallows();
};

void KeyEventInterceptorTest::classifiesEveryKeyPress_data() {
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<qulonglong>("flags");
    QTest::addColumn<bool>("hasText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("swallowed");
    QTest::addColumn<QString>("report");

    const int unknown = VirtualKey::Unknown;
    // Return, Tab, Escape and keypad Enter: special keys whatever is held.
    QTest::newRow("return") << int(VirtualKey::Return) << 0ull << true << "\r" << true
                            << "special 36 0x0";
    QTest::newRow("command-control-return")
        << int(VirtualKey::Return) << qulonglong(Command | Control) << true << "\r" << true
        << "special 36 0x140000";
    QTest::newRow("shift-tab") << int(VirtualKey::Tab) << qulonglong(Shift) << true << "\t" << true
                               << "special 48 0x20000";
    QTest::newRow("shift-escape keeps its flags")
        << int(VirtualKey::Escape) << qulonglong(Shift | CapsLock) << true << "\x1b" << true
        << "special 53 0x30000";
    QTest::newRow("option-keypad-enter") << int(VirtualKey::KeypadEnter) << qulonglong(Option)
                                         << true << "\r" << true << "special 76 0x80000";
    // Arrows: special keys whatever is held.
    QTest::newRow("left") << int(VirtualKey::LeftArrow) << 0ull << false << "" << true
                          << "special 123 0x0";
    QTest::newRow("command-up") << int(VirtualKey::UpArrow) << qulonglong(Command) << false << ""
                                << true << "special 126 0x100000";
    // Delete: special unless Command or Option is held, then the application edits.
    QTest::newRow("delete") << int(VirtualKey::Delete) << 0ull << true << "\b" << true
                            << "special 51 0x0";
    QTest::newRow("control-delete") << int(VirtualKey::Delete) << qulonglong(Control) << true
                                    << "\b" << true << "special 51 0x40000";
    QTest::newRow("command-delete")
        << int(VirtualKey::Delete) << qulonglong(Command) << true << "\b" << false << "";
    QTest::newRow("option-delete")
        << int(VirtualKey::Delete) << qulonglong(Option) << true << "\b" << false << "";
    // The global shortcut goes on, with or without Shift.
    QTest::newRow("hot key") << int(VirtualKey::Space) << qulonglong(Control | Command) << true
                             << " " << false << "";
    QTest::newRow("hot key with shift")
        << int(VirtualKey::Space) << qulonglong(Control | Command | Shift) << true << " " << false
        << "";
    // Command shortcuts pass; with Control they, and Control keys, are swallowed unreported.
    QTest::newRow("command-control-c")
        << int(VirtualKey::C) << qulonglong(Command | Control) << true << "\x03" << true << "";
    QTest::newRow("command-c") << int(VirtualKey::C) << qulonglong(Command) << true << "\x03"
                               << false << "";
    QTest::newRow("command-shift-z")
        << int(VirtualKey::Z) << qulonglong(Command | Shift) << true << "Z" << false << "";
    QTest::newRow("control-a") << int(VirtualKey::A) << qulonglong(Control) << true << "a" << true
                               << "";
    // No text: swallowed unreported.
    QTest::newRow("page down") << int(VirtualKey::PageDown) << 0ull << false << "" << true << "";
    QTest::newRow("empty text") << int(VirtualKey::F5) << 0ull << true << "" << true << "";
    // Typeable text is reported whole, as the layout and modifiers made it.
    QTest::newRow("a") << int(VirtualKey::A) << 0ull << true << "a" << true << "text a";
    QTest::newRow("shift-a") << int(VirtualKey::A) << qulonglong(Shift) << true << "A" << true
                             << "text A";
    QTest::newRow("caps lock a") << int(VirtualKey::A) << qulonglong(CapsLock) << true << "A"
                                 << true << "text A";
    QTest::newRow("space") << int(VirtualKey::Space) << 0ull << true << " " << true << "text  ";
    QTest::newRow("shift-space") << int(VirtualKey::Space) << qulonglong(Shift) << true << " "
                                 << true << "text  ";
    QTest::newRow("control-space")
        << int(VirtualKey::Space) << qulonglong(Control) << true << " " << true << "";
    QTest::newRow("option-e accent")
        << int(VirtualKey::E) << qulonglong(Option) << true << "\u00e9" << true << "text \u00e9";
    QTest::newRow("digit") << int(VirtualKey::Digit7) << 0ull << true << "7" << true << "text 7";
    QTest::newRow("punctuation") << int(VirtualKey::Digit1) << qulonglong(Shift) << true << "!"
                                 << true << "text !";
    QTest::newRow("currency symbol")
        << unknown << 0ull << true << "\u20ac" << true << "text \u20ac";
    QTest::newRow("emoji symbol") << unknown << 0ull << true << "\U0001F600" << true
                                  << "text \U0001F600";
    QTest::newRow("combining mark") << unknown << 0ull << true << "\u0301" << true << "text \u0301";
    QTest::newRow("several characters") << unknown << 0ull << true << "ab" << true << "text ab";
    // Anything else is swallowed unreported.
    QTest::newRow("private use (function key)")
        << int(VirtualKey::PageDown) << 0ull << true << "\uf72d" << true << "";
    QTest::newRow("control character") << unknown << 0ull << true << "\x7f" << true << "";
    QTest::newRow("no-break space")
        << int(VirtualKey::Space) << qulonglong(Option) << true << "\u00a0" << true << "";
    QTest::newRow("first character decides") << unknown << 0ull << true
                                             << "\x01"
                                                "a"
                                             << true << "";
}

void KeyEventInterceptorTest::classifiesEveryKeyPress() {
    QFETCH(int, keyCode);
    QFETCH(qulonglong, flags);
    QFETCH(bool, hasText);
    QFETCH(QString, text);
    QFETCH(bool, swallowed);
    QFETCH(QString, report);

    KeyEventInterceptor interceptor;
    QVERIFY(interceptor.start());
    Reports reports;
    reports.attach(interceptor);

    QCOMPARE(interceptor.handleKeyEvent(quint16(keyCode), flags, textOf(hasText, text)), swallowed);
    // Reports come later, on the main queue.
    QVERIFY(reports.lines.isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(reports.lines, report.isEmpty() ? QStringList() : QStringList{report});
}

void KeyEventInterceptorTest::reportsNothingOnceStopped() {
    KeyEventInterceptor interceptor;
    QVERIFY(interceptor.start());
    Reports reports;
    reports.attach(interceptor);
    interceptor.handleKeyEvent(VirtualKey::A, 0, QStringLiteral("a"));
    interceptor.handleKeyEvent(VirtualKey::Escape, 0, QStringLiteral("\x1b"));
    interceptor.stop();
    // Even with callbacks installed again, an inactive interceptor reports nothing.
    reports.attach(interceptor);
    QCoreApplication::processEvents();
    QVERIFY(reports.lines.isEmpty());

    auto* gone = new KeyEventInterceptor;
    QVERIFY(gone->start());
    reports.attach(*gone);
    gone->handleKeyEvent(VirtualKey::A, 0, QStringLiteral("a"));
    delete gone;
    QCoreApplication::processEvents();
    QVERIFY(reports.lines.isEmpty());
}

void KeyEventInterceptorTest::stopDropsCallbacksOnlyWhenActive() {
    KeyEventInterceptor interceptor;
    Reports reports;
    reports.attach(interceptor);
    interceptor.stop();
    QVERIFY(interceptor.onSpecialKey && interceptor.onCharacterInput);

    QVERIFY(interceptor.start());
    QVERIFY(interceptor.start());
    QVERIFY(interceptor.isActive());
    interceptor.stop();
    QVERIFY(!interceptor.isActive());
    QVERIFY(!interceptor.onSpecialKey && !interceptor.onCharacterInput);
    auto& backend =
        static_cast<TestEventTapBackend&>(*InputPlatform::current().backends().eventTapBackend);
    QVERIFY(backend.watchedScopes().empty());
}

void KeyEventInterceptorTest::startFailsWithoutTaps() {
    auto& backend =
        static_cast<TestEventTapBackend&>(*InputPlatform::current().backends().eventTapBackend);
    backend.setAvailable(false);
    KeyEventInterceptor interceptor;
    QVERIFY(!interceptor.start());
    QVERIFY(!interceptor.isActive());
    backend.setAvailable(true);
}

void KeyEventInterceptorTest::tapSwallowsWhatTheClassificationSwallows() {
    auto& backend =
        static_cast<TestEventTapBackend&>(*InputPlatform::current().backends().eventTapBackend);
    KeyEventInterceptor interceptor;
    QVERIFY(interceptor.start());
    Reports reports;
    reports.attach(interceptor);

    QCOMPARE(backend.press({InputEventType::keyDown, VirtualKey::B, Shift, QStringLiteral("B")}),
             EventTap::Result::swallow);
    QCOMPARE(
        backend.press({InputEventType::keyDown, VirtualKey::V, Command, QStringLiteral("\x16")}),
        EventTap::Result::pass);
    QTRY_COMPARE(reports.lines, QStringList{QStringLiteral("text B")});
}

MQ_TEST_MAIN(KeyEventInterceptorTest)
#include "tst_KeyEventInterceptor.moc"
