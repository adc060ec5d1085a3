#include "TestEnvironment.h"

#include "AppProcess.h"
#include "Platform/Wayland/RemoteDesktopPortal.h"
#include "e2e/support/DataService.h"
#include "support/KWinSession.h"
#include "x11/support/ExternalCommand.h"

#include <QDBusArgument>
#include <QDBusMessage>

#include <linux/input-event-codes.h>

namespace {

const QString kComponent = QStringLiteral("marblequill");
const QString kShortcut = QStringLiteral("show-emoji-picker");
const QString kPanelClass = QStringLiteral("marblequill");
const QString kTargetClass = QStringLiteral("zenity");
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
    explicit KdeDesktop(const QString& keyboardLayouts = QStringLiteral("us"))
        : session(keyboardLayouts)
        , dataService(QStringLiteral(MQ_FIXTURES_DIR "/catalog-wayland")) {}

    ~KdeDesktop() {
        if (QTest::currentTestFailed())
            qInfo().noquote() << "The picker printed:\n" + picker.lines().join('\n');
        if (target.state() != QProcess::NotRunning) {
            target.kill();
            target.waitForFinished(3000);
        }
        picker.stop();
    }

    KWinSession& kwin() { return session; }
    AppProcess& app() { return picker; }

    // Starts the service and the picker, and waits until its catalogue is indexed and both
    // portal routes have answered.
    bool launch() {
        if (!session.isRunning() || !dataService.start())
            return false;
        picker.setBaseUrl(dataService.baseUrl());
        picker.setLauncher({}, session.clientEnvironment(picker.home()));
        return picker.start() &&
               picker.waitForLine(QStringLiteral("[Marblequill] Manifest loaded successfully")) &&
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
    bool type(const QString& letters) {
        for (const QChar letter : letters) {
            if (!pressKey(letterKey(letter)))
                return false;
        }
        QTest::qWait(kSearchSettleMs);
        return true;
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
    QCOMPARE(desktop.boundKeys(), QList<int>{int(Qt::META | Qt::CTRL | Qt::Key_Space)});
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
    QVERIFY(desktop.type(QStringLiteral("earlier")));
    QVERIFY(desktop.pressKeyWith(KEY_LEFTCTRL, KEY_A));
    QVERIFY(desktop.pressKeyWith(KEY_LEFTCTRL, KEY_C));
    QVERIFY(desktop.pressKey(KEY_END));
    QTRY_VERIFY(!desktop.clipboardText().isEmpty());
    // What the keys typed in this layout.
    const QByteArray earlier = desktop.clipboardText();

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
}

MQ_TEST_GUILESS_MAIN(TestKdeDesktop)
#include "tst_KdeDesktop.moc"
