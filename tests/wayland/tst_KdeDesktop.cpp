#include "TestEnvironment.h"

#include "AppProcess.h"
#include "Platform/Wayland/RemoteDesktopPortal.h"
#include "e2e/support/DataService.h"
#include "support/KWinSession.h"
#include "x11/support/ExternalCommand.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <linux/input-event-codes.h>

namespace {

const QString kComponent = QStringLiteral("marblequill");
const QString kShortcut = QStringLiteral("show-emoji-picker");
const QString kPanelClass = QStringLiteral("marblequill");
const QString kTargetClass = QStringLiteral("zenity");
const QString kTerminalClass = QStringLiteral("org.kde.konsole");
// xterm's WM_CLASS class, which KWin 5 lower-cases and KWin 6 keeps.
const QString kX11TerminalClass = QStringLiteral("XTerm");
const QString kReportingPlugin = QStringLiteral("marblequill-window-reports");
const QString kNoTargetWarning =
    QStringLiteral("TypeManager: WARNING - No target or previous frontmost app stored!");
// The search runs 50 ms after the last key; this leaves it ample time to show its results.
constexpr int kSearchSettleMs = 250;
// Keys 10 ms apart, as a quick typist's.
constexpr int kKeyGapMs = 10;

// The key of each lower-case letter on a QWERTY keyboard; what it types depends on the layout.
int letterKey(QChar letter) {
    static const QHash<QChar, int> keys = [] {
        QHash<QChar, int> table;
        const std::pair<const char*, int> rows[] = {
            {"qwertyuiop", KEY_Q}, {"asdfghjkl", KEY_A}, {"zxcvbnm", KEY_Z}};
        for (const auto& [row, first] : rows) {
            for (int i = 0; row[i]; ++i)
                table.insert(QChar::fromLatin1(row[i]), first + i);
        }
        return table;
    }();
    return keys.value(letter, KEY_RESERVED);
}

// A Plasma user's desktop under a headless KWin with the real KDE portal: the picker started as
// the user starts it, the application the user works in, and the user's keyboard, which here is
// a RemoteDesktop session of the test's own (KWin offers no other way in).
class KdeDesktop {
public:
    explicit KdeDesktop(const QString& keyboardLayouts = QStringLiteral("us"),
                        KWinSession::X11Applications x11 = KWinSession::X11Applications::none)
        : session(keyboardLayouts, x11)
        , dataService(QStringLiteral(MQ_FIXTURES_DIR "/catalog-wayland")) {}

    ~KdeDesktop() {
        if (QTest::currentTestFailed()) {
            qInfo().noquote() << "The picker printed:\n" + picker.lines().join('\n');
            qInfo().noquote() << "The terminal printed:\n" + terminal.readAll();
        }
        for (QProcess* program : {&target, &terminal}) {
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished(3000);
            }
        }
        picker.stop();
    }

    KWinSession& kwin() { return session; }
    AppProcess& app() { return picker; }

    // Starts the service and the picker with `arguments`.
    bool launch(const QStringList& arguments = {}) {
        if (!session.isRunning() || !dataService.start())
            return false;
        picker.setBaseUrl(dataService.baseUrl());
        picker.setLauncher({}, session.clientEnvironment(picker.home()));
        return startPicker(arguments);
    }

    // Starts the picker and waits until its catalogue is indexed, KWin reports its windows to
    // it and both portal routes have answered.
    bool startPicker(const QStringList& arguments = {}) {
        return picker.start(arguments) &&
               picker.waitForLine(QStringLiteral("[Marblequill] Manifest loaded successfully")) &&
               picker.waitForLine(QStringLiteral(
                   "[Marblequill] Following the active window through KWin's scripting")) &&
               picker.waitForLine(QStringLiteral(
                   "[Marblequill] Global shortcut bound through the GlobalShortcuts portal")) &&
               picker.waitForLine(
                   QStringLiteral("[Marblequill] Typing through the RemoteDesktop portal"));
    }

    // A GTK entry (zenity on Wayland), active.
    bool openTarget() {
        target.setProcessEnvironment(session.clientEnvironment(session.folder()));
        QProcessEnvironment environment = target.processEnvironment();
        environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
        target.setProcessEnvironment(environment);
        target.setWorkingDirectory(session.folder());
        target.start(QStringLiteral("zenity"),
                     {QStringLiteral("--entry"), QStringLiteral("--text=Target")});
        return session.waitForActiveWindow(kTargetClass, 10000);
    }

    // Konsole recording every byte typed into it, active.
    bool openTerminal() { return openRecordingTerminal(QStringLiteral("konsole"), kTerminalClass); }

    // xterm under Xwayland recording every byte typed into it, active.
    bool openX11Terminal() {
        return openRecordingTerminal(QStringLiteral("xterm"), kX11TerminalClass);
    }

    // What the terminal has received, once it is `bytes` long.
    QByteArray terminalBytes(qsizetype bytes) {
        // The caller compares what arrived, however much it is by then.
        (void)QTest::qWaitFor([&] { return QFileInfo(terminalFile()).size() >= bytes; }, 5000);
        QFile file(terminalFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The picker started once more, as a launcher or a binding does: it hands its arguments to
    // the running one.
    bool startAgain(const QStringList& arguments) {
        QProcess again;
        return runPicker(again, arguments) && again.exitCode() == 0;
    }

    // What `marblequill --check` prints.
    QString selfCheck() {
        QProcess check;
        return runPicker(check, {QStringLiteral("--check")})
                   ? QString::fromUtf8(check.readAllStandardOutput())
                   : QString();
    }

    // The panel shown through the shortcut, with the focus.
    bool openPanel() { return pressShortcut() && session.waitForActiveWindow(kPanelClass); }

    // Searches for `query` in the shown panel and chooses the first result with Return; the
    // focus then goes to the window of `receiver`.
    bool choose(const QString& query, const QString& receiver) {
        return type(query) && pressKey(KEY_ENTER) && session.waitForActiveWindow(receiver);
    }

    // The script the picker has KWin run, in the picker's runtime folder.
    QString reportingScript() const {
        return session.folder() + QStringLiteral("/marblequill/") + kReportingPlugin +
               QStringLiteral(".js");
    }

    // The picker's name on the bus, as its script calls it.
    QString pickerBusName() const {
        QFile script(reportingScript());
        if (!script.open(QIODevice::ReadOnly))
            return {};
        static const QRegularExpression service(QStringLiteral("const service = \"(:[0-9.]+)\";"));
        return service.match(QString::fromUtf8(script.readAll())).captured(1);
    }

    // A report of KWin's sent by another client of the bus.
    bool forgeActivation(const QString& windowClass) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            pickerBusName(), QStringLiteral("/com/marblequill/KWinWindowList"),
            QStringLiteral("com.marblequill.KWinWindowList"), QStringLiteral("windowActivated"));
        call << QStringLiteral("{0e6b2f0a-57a3-4f43-9b3c-8d1d2f6c1e01}") << windowClass
             << QStringLiteral("Forged") << QStringLiteral("1");
        return session.bus().call(call).type() == QDBusMessage::ReplyMessage;
    }

    // The entry's text once Return has ended the dialog.
    QString targetText() {
        if (!pressKey(KEY_ENTER) || !ExternalCommand::waitForFinished(target, 5000))
            return {};
        return QString::fromUtf8(target.readAllStandardOutput()).trimmed();
    }

    // What kglobalaccel, which owns the desktop's shortcuts, does when the user presses ours.
    bool pressShortcut() {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/component/") + kComponent,
            QStringLiteral("org.kde.kglobalaccel.Component"), QStringLiteral("invokeShortcut"));
        call << kShortcut;
        return session.bus().call(call).type() == QDBusMessage::ReplyMessage;
    }

    // The keys kglobalaccel holds for our shortcut, as Qt key codes.
    QList<int> boundKeys() {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/kglobalaccel"),
            QStringLiteral("org.kde.KGlobalAccel"), QStringLiteral("shortcut"));
        call << QStringList{kComponent, kShortcut, QString(), QString()};
        const QDBusMessage reply = session.bus().call(call);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return qdbus_cast<QList<int>>(reply.arguments().first());
    }

    // A key of the keyboard, by its evdev code.
    bool pressKey(int key) {
        if (!userKeyboard() || !keyboard->sendKeycode(key, true))
            return false;
        QTest::qWait(kKeyGapMs);
        const bool released = keyboard->sendKeycode(key, false);
        QTest::qWait(kKeyGapMs);
        return released;
    }

    // The key with `modifier` held.
    bool pressKeyWith(int modifier, int key) {
        if (!userKeyboard() || !keyboard->sendKeycode(modifier, true))
            return false;
        const bool pressed = pressKey(key);
        return keyboard->sendKeycode(modifier, false) && pressed;
    }

    // The keys of lower-case letters, then time for a search they start to show its results.
    bool type(const QString& letters, int settleMs = kSearchSettleMs) {
        for (const QChar letter : letters) {
            if (!pressKey(letterKey(letter)))
                return false;
        }
        QTest::qWait(settleMs);
        return true;
    }

    // Types `letters` into the target and copies them there, as the user copies; what the keys
    // typed in the active layout, once it is on the clipboard.
    QByteArray copyInTarget(const QString& letters) {
        if (!type(letters) || !pressKeyWith(KEY_LEFTCTRL, KEY_A) ||
            !pressKeyWith(KEY_LEFTCTRL, KEY_C) || !pressKey(KEY_END) ||
            !QTest::qWaitFor([&] { return !clipboardText().isEmpty(); }))
            return {};
        return clipboardText();
    }

    // `text` on the clipboard, as the user copies it.
    bool copy(const QByteArray& text) {
        QProcess process;
        process.setProcessEnvironment(session.clientEnvironment(session.folder()));
        process.start(QStringLiteral("wl-copy"), {QString::fromUtf8(text)});
        return ExternalCommand::waitForFinished(process, 5000) &&
               QTest::qWaitFor([&] { return clipboardText() == text; }, 5000);
    }

    // What wl-paste finds on the clipboard. (wl-paste 2.1 cannot list KWin's types.)
    QByteArray clipboardText() { return wlPaste({QStringLiteral("--no-newline")}); }

private:
    bool userKeyboard() {
        if (keyboard)
            return keyboard->state() == RemoteDesktopPortal::State::granted;
        keyboard = std::make_unique<RemoteDesktopPortal>(session.bus());
        bool settled = false;
        keyboard->start([&settled] { settled = true; });
        return QTest::qWaitFor([&] { return settled; }, 10000) &&
               keyboard->state() == RemoteDesktopPortal::State::granted;
    }

    bool runPicker(QProcess& process, const QStringList& arguments) {
        process.setProcessEnvironment(session.clientEnvironment(picker.home()));
        process.start(picker.executable(), arguments);
        return ExternalCommand::waitForFinished(process, 20000);
    }

    QString terminalFile() const { return session.folder() + QStringLiteral("/terminal-bytes"); }

    // `program` runs a shell that writes every byte it gets to the terminal file.
    bool openRecordingTerminal(const QString& program, const QString& windowClass) {
        QFile::remove(terminalFile());
        terminal.setProcessEnvironment(session.clientEnvironment(session.folder()));
        terminal.setWorkingDirectory(session.folder());
        terminal.setProcessChannelMode(QProcess::MergedChannels);
        terminal.start(program, {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                                 QStringLiteral("stty raw -echo; exec cat > ") + terminalFile()});
        // The shell has set up its line discipline once the file exists.
        return session.waitForActiveWindow(windowClass, 10000) &&
               QTest::qWaitFor([&] { return QFile::exists(terminalFile()); });
    }

    QByteArray wlPaste(const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(session.clientEnvironment(session.folder()));
        process.start(QStringLiteral("wl-paste"), arguments);
        return ExternalCommand::waitForFinished(process, 5000) ? process.readAllStandardOutput()
                                                               : QByteArray();
    }

    KWinSession session;
    DataService dataService;
    AppProcess picker;
    QProcess target;
    QProcess terminal;
    std::unique_ptr<RemoteDesktopPortal> keyboard;
};

} // namespace

// The KDE routes against KWin and the KDE portal themselves: the shortcut bound through the
// GlobalShortcuts portal and pressed through kglobalaccel, and the paste through the
// RemoteDesktop portal, whose keyboard KWin grants without a dialog.
class TestKdeDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void portalShortcutTogglesThePanel();
    void returnPastesThroughThePortalAndKeepsTheClipboard_data();
    void returnPastesThroughThePortalAndKeepsTheClipboard();
    void twoQuickChoicesKeepTheClipboard();
    void terminalGetsTheEmojiWithCtrlShiftV();
    void x11TerminalGetsTheEmojiTypedThroughXwayland();
    void targetAppGetsTheEmojiThoughAnotherIsInFront_data();
    void targetAppGetsTheEmojiThoughAnotherIsInFront();
    void reportsFromOthersThanKWinAreIgnored();
    void reportingScriptGoesWithThePicker();
    void selfCheckSaysWhatItConfirmed();
};

void TestKdeDesktop::initTestCase() {
    if (const QString missing = KWinSession::missingProgram(); !missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/install-deps.sh installs it)")
                             .arg(missing)));
}

// Plasma binds the preferred trigger itself; each press toggles the panel, and Escape hands the
// focus back to the application the user was in.
void TestKdeDesktop::portalShortcutTogglesThePanel() {
    KdeDesktop desktop;
    QVERIFY(desktop.launch());
    // With the portal's keyboard granted, nothing tells the user to find an X11 session.
    QVERIFY2(!desktop.app().lines().join(u'\n').contains(QStringLiteral("X11")),
             qPrintable(desktop.app().lines().join(u'\n')));
    QCOMPARE(desktop.boundKeys(), QList<int>{(Qt::META | Qt::CTRL | Qt::Key_Space).toCombined()});
    QVERIFY(desktop.openTarget());

    QVERIFY(desktop.pressShortcut());
    QVERIFY(desktop.kwin().waitForActiveWindow(kPanelClass));
    QVERIFY(desktop.pressShortcut());
    QVERIFY(desktop.kwin().waitForActiveWindow(kTargetClass));

    QVERIFY(desktop.pressShortcut());
    QVERIFY(desktop.kwin().waitForActiveWindow(kPanelClass));
    QVERIFY(desktop.pressKey(KEY_ESC));
    QVERIFY(desktop.kwin().waitForActiveWindow(kTargetClass));
}

void TestKdeDesktop::returnPastesThroughThePortalAndKeepsTheClipboard_data() {
    QTest::addColumn<QString>("layouts");
    QTest::newRow("us") << QStringLiteral("us");
    // The first layout types no Latin letters: the paste keys must still paste.
    QTest::newRow("ru,us") << QStringLiteral("ru,us");
}

// The emoji goes on the clipboard while the panel has the focus, Ctrl+V follows through the
// portal once the target is active again, and what the user had copied there comes back:
// pasted once more, it is still there.
void TestKdeDesktop::returnPastesThroughThePortalAndKeepsTheClipboard() {
    QFETCH(QString, layouts);
    KdeDesktop desktop(layouts);
    QVERIFY(desktop.launch());
    QVERIFY(desktop.openTarget());
    const QByteArray earlier = desktop.copyInTarget(QStringLiteral("earlier"));
    QVERIFY(!earlier.isEmpty());

    QVERIFY(desktop.pressShortcut());
    QVERIFY(desktop.kwin().waitForActiveWindow(kPanelClass));
    // Down selects the grid's first emoji, in any layout.
    QVERIFY(desktop.pressKey(KEY_DOWN));
    QVERIFY(desktop.pressKey(KEY_ENTER));
    QVERIFY(desktop.kwin().waitForActiveWindow(kTargetClass));
    QVERIFY(!desktop.app()
                 .waitForLineStartingWith(QStringLiteral("TypeManager: Clipboard restored to: "))
                 .isEmpty());
    QTRY_COMPARE(desktop.clipboardText(), earlier);
    QVERIFY(desktop.pressKeyWith(KEY_LEFTCTRL, KEY_V));
    QCOMPARE(desktop.targetText(), QString::fromUtf8(earlier + "😀" + earlier));
    QVERIFY(!desktop.app().lines().contains(kNoTargetWarning));
}

// The second choice comes as soon as the first has gone out and the panel is back, within a
// second: both emoji arrive, and what the user had copied is on the clipboard afterwards, not the
// first emoji nor anything typed in its place.
void TestKdeDesktop::twoQuickChoicesKeepTheClipboard() {
    KdeDesktop desktop;
    QVERIFY(desktop.launch());
    QVERIFY(desktop.openTarget());
    QCOMPARE(desktop.copyInTarget(QStringLiteral("earlier")), QByteArray("earlier"));

    const auto typed = [&](const QString& emoji) {
        return !desktop.app()
                    .waitForLineStartingWith(QStringLiteral("TypeManager: Typed '%1'").arg(emoji))
                    .isEmpty();
    };
    QVERIFY(desktop.openPanel());
    QElapsedTimer apart;
    QVERIFY(desktop.choose(QStringLiteral("cheerful"), kTargetClass));
    apart.start();
    QVERIFY(typed(QStringLiteral("😀")));
    QVERIFY(desktop.openPanel());
    // As quick as a typist: the search runs 50 ms after the last key.
    QVERIFY(desktop.type(QStringLiteral("france"), 100));
    QVERIFY(desktop.pressKey(KEY_ENTER));
    qInfo("Returns %lld ms apart", apart.elapsed());
    QVERIFY(desktop.kwin().waitForActiveWindow(kTargetClass));
    QVERIFY(typed(QStringLiteral("🇫🇷")));
    QTRY_COMPARE_WITH_TIMEOUT(desktop.clipboardText(), QByteArray("earlier"), 3000);
    // Longer than any restoration waits: none comes later and overwrites it.
    QTest::qWait(1200);
    QCOMPARE(desktop.clipboardText(), QByteArray("earlier"));
    QCOMPARE(desktop.targetText(), QStringLiteral("earlier😀🇫🇷"));
}

// KWin tells the picker which application the user was in; a terminal keeps Ctrl+V for the
// program it runs, so only Ctrl+Shift+V gets the emoji there.
void TestKdeDesktop::terminalGetsTheEmojiWithCtrlShiftV() {
    KdeDesktop desktop;
    QVERIFY(desktop.launch());
    QVERIFY(desktop.openTerminal());

    QVERIFY(desktop.openPanel());
    QVERIFY(desktop.choose(QStringLiteral("cheerful"), kTerminalClass));
    QCOMPARE(desktop.terminalBytes(4), QByteArray("😀"));
    QVERIFY(desktop.app().lines().contains(
        QStringLiteral("TypeManager: org.kde.konsole is a terminal: pasting with Ctrl+Shift+V")));
    QVERIFY(!desktop.app().lines().contains(kNoTargetWarning));
}

// xterm pastes no Ctrl+V, and the portal finds no key for an emoji: the emoji is typed into
// xterm through Xwayland, and the clipboard keeps what the user had copied.
void TestKdeDesktop::x11TerminalGetsTheEmojiTypedThroughXwayland() {
    if (QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("Xwayland")).isEmpty())
        QSKIP("xterm or Xwayland is not installed (scripts/install-deps.sh installs them)");
    KdeDesktop desktop(QStringLiteral("us"), KWinSession::X11Applications::throughXwayland);
    QVERIFY(desktop.launch());
    QVERIFY(desktop.copy("copied before"));
    QVERIFY(desktop.openX11Terminal());

    QVERIFY(desktop.openPanel());
    QVERIFY(desktop.choose(QStringLiteral("cheerful"), kX11TerminalClass));
    QCOMPARE(desktop.terminalBytes(4), QByteArray("😀"));
    QVERIFY(desktop.app().lines().contains(
        QStringLiteral("TypeManager: %1 does not paste with Ctrl+V: typing as key strokes")
            .arg(desktop.kwin().activeWindowClass())));
    QCOMPARE(desktop.clipboardText(), QByteArray("copied before"));
}

void TestKdeDesktop::targetAppGetsTheEmojiThoughAnotherIsInFront_data() {
    QTest::addColumn<bool>("atStartUp");
    QTest::newRow("handed to the running picker") << false;
    // Asked before KWin's first reports have come.
    QTest::newRow("at start-up") << true;
}

// Named with --target-app, the terminal gets the emoji although the entry was in front when
// the panel opened: KWin activates it first.
void TestKdeDesktop::targetAppGetsTheEmojiThoughAnotherIsInFront() {
    QFETCH(bool, atStartUp);
    const QStringList target{QStringLiteral("--target-app"), kTerminalClass};
    KdeDesktop desktop;
    if (atStartUp) {
        QVERIFY(desktop.openTerminal());
        QVERIFY(desktop.openTarget());
        QVERIFY(desktop.launch(target + QStringList{QStringLiteral("--show-picker")}));
    } else {
        QVERIFY(desktop.launch());
        QVERIFY(desktop.openTerminal());
        QVERIFY(desktop.openTarget());
        QVERIFY(desktop.startAgain(target));
    }

    QVERIFY(desktop.kwin().waitForActiveWindow(kPanelClass));
    QVERIFY(desktop.choose(QStringLiteral("cheerful"), kTerminalClass));
    QCOMPARE(desktop.terminalBytes(4), QByteArray("😀"));
    QVERIFY(desktop.app()
                .waitForLineStartingWith(QStringLiteral("[TypeManager] Target app set to: "))
                .endsWith(QStringLiteral("(bundle: org.kde.konsole)")));
}

// Any client of the bus can call the picker's report object: a report that a terminal is in
// front, sent by one that is not KWin, leaves the entry with its Ctrl+V.
void TestKdeDesktop::reportsFromOthersThanKWinAreIgnored() {
    KdeDesktop desktop;
    QVERIFY(desktop.launch());
    QVERIFY(desktop.openTarget());
    QVERIFY(desktop.forgeActivation(kTerminalClass));

    QVERIFY(desktop.openPanel());
    QVERIFY(desktop.choose(QStringLiteral("cheerful"), kTargetClass));
    QVERIFY(
        !desktop.app().waitForLineStartingWith(QStringLiteral("TypeManager: Typed ")).isEmpty());
    QCOMPARE(desktop.targetText(), QStringLiteral("😀"));
}

// The script file is the picker's user's alone; KWin holds the script while the picker runs,
// Ctrl+Q takes it out, and one left behind by a picker that was killed makes way for the next,
// which finds the shortcut still bound.
void TestKdeDesktop::reportingScriptGoesWithThePicker() {
    KdeDesktop desktop;
    QVERIFY(desktop.launch());
    QVERIFY(desktop.kwin().isScriptLoaded(kReportingPlugin));
    constexpr QFileDevice::Permissions othersAndGroup =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFileInfo(desktop.reportingScript()).permissions() & othersAndGroup,
             QFileDevice::Permissions());
    QCOMPARE(QFileInfo(QFileInfo(desktop.reportingScript()).path()).permissions() & othersAndGroup,
             QFileDevice::Permissions());

    // Binding the shortcut may open the desktop's shortcut settings once (KDE's portal does from
    // xdg-desktop-portal 1.20 on); the binding stays with the desktop.
    const QStringList openedFirst = desktop.kwin().openedUrls();
    QVERIFY2(openedFirst.size() <= 1, qPrintable(openedFirst.join(u'\n')));

    desktop.app().kill();
    QVERIFY(desktop.kwin().isScriptLoaded(kReportingPlugin));
    QVERIFY(desktop.startPicker());
    // The next start finds the binding and uses it: nothing opens again.
    QCOMPARE(desktop.kwin().openedUrls(), openedFirst);

    QVERIFY(desktop.openPanel());
    QVERIFY(desktop.pressKeyWith(KEY_LEFTCTRL, KEY_Q));
    QVERIFY(desktop.app().waitForExit());
    QCOMPARE(desktop.app().exitCode(), 0);
    QVERIFY(!desktop.kwin().isScriptLoaded(kReportingPlugin));
}

// Where the portal pastes, --check says what tells the picker the application in front, once
// a script of its own has reported; the hot key counts as bound once the desktop lists it, and
// the check's look leaves the picker's binding working.
void TestKdeDesktop::selfCheckSaysWhatItConfirmed() {
    KdeDesktop desktop;
    QVERIFY(desktop.kwin().isRunning());
    const QString before = desktop.selfCheck();
    QVERIFY2(before.contains(QStringLiteral("[ ok ] Application in front: KWin's scripting "
                                            "reports the active window")),
             qPrintable(before));
    QVERIFY2(
        before.contains(QRegularExpression(QStringLiteral(
            R"(\[warn\] Hot key on Wayland: the desktop's GlobalShortcuts portal \(version \d+\) )"
            R"(holds no shortcut of the picker's yet\. To fix: start Marblequill)"))),
        qPrintable(before));

    QVERIFY(desktop.launch());
    const QString after = desktop.selfCheck();
    QVERIFY2(
        after.contains(QRegularExpression(QStringLiteral(
            R"(\[ ok \] Hot key on Wayland: the desktop's GlobalShortcuts portal \(version \d+\) )"
            R"(holds the picker's shortcut, bound to \S)"))),
        qPrintable(after));
    QVERIFY(desktop.kwin().isScriptLoaded(kReportingPlugin));
    QVERIFY(desktop.openPanel());
}

MQ_TEST_GUILESS_MAIN(TestKdeDesktop)
#include "tst_KdeDesktop.moc"
