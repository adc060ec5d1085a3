#include "TestEnvironment.h"

#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/Wayland/WaylandTextTyping.h"
#include "Platform/Wayland/WaylandVirtualKeyboard.h"
#include "e2e/support/PanelLayout.h"
#include "support/PrivateSessionBus.h"
#include "support/StandInPortal.h"
#include "support/WaylandClipboard.h"
#include "support/WaylandPickerSession.h"
#include "support/WaylandTestPointer.h"
#include "x11/support/ExternalCommand.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QGuiApplication>

#include <linux/input-event-codes.h>

using Target = WaylandPickerSession::Target;
Q_DECLARE_METATYPE(WaylandPickerSession::Target)

namespace {

// Starts the picker again with `argument`, which the running one takes over.
bool handOver(WaylandPickerSession& session, const QString& argument) {
    QProcess later;
    session.sway().prepare(later, session.app().executable(), {argument}, session.app().home());
    later.start();
    return ExternalCommand::waitForFinished(later, 20000) && later.exitCode() == 0;
}

void addTargets(const char* name, const QString& query, const QString& tone,
                const QString& expected) {
    for (const auto& [target, label] :
         {std::pair{Target::terminal, "foot"}, std::pair{Target::gtkEntry, "zenity"}})
        QTest::newRow(
            QStringLiteral("%1 into %2").arg(QLatin1String(name), QLatin1String(label)).toUtf8())
            << target << query << tone << expected;
}

} // namespace

class TestWaylandPicker : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void returnTypesTheChosenEmoji_data();
    void returnTypesTheChosenEmoji();
    void joinerSequencesTypeWhole_data();
    void joinerSequencesTypeWhole();
    void toggleAndEscapeGiveTheFocusBack();
    void focusElsewhereDismissesThePanel_data();
    void focusElsewhereDismissesThePanel();
    void altClickCopiesWithTheMarkers();
    void twoHundredChoicesInARowLoseNothing();
    void selfCheckReportsTheWaylandRoutes();
    void portalShortcutTogglesThePanel();
    void portalPasteKeepsTheEarlierClipboard();
};

void TestWaylandPicker::initTestCase() {
    if (const QString missing = SwaySession::missingProgram(); !missing.isEmpty())
        QSKIP(qPrintable(missing + QStringLiteral(" is not installed (scripts/install-deps.sh "
                                                  "installs it)")));
}

void TestWaylandPicker::returnTypesTheChosenEmoji_data() {
    QTest::addColumn<Target>("target");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("tone");
    QTest::addColumn<QString>("expected");
    addTargets("face", QStringLiteral("cheerful"), {}, QStringLiteral("😀"));
    addTargets("flag", QStringLiteral("france"), {}, QStringLiteral("🇫🇷"));
    addTargets("toned hand", QStringLiteral("waving"), QStringLiteral("1f3fd"),
               QStringLiteral("👋🏽"));
    addTargets("toned joiner sequence", QStringLiteral("technologist"), QStringLiteral("1f3fd"),
               QStringLiteral("🧑🏽‍💻"));
}

// Shown by the compositor's binding, searched and chosen from the keyboard alone; the emoji
// arrives typed, not pasted.
void TestWaylandPicker::returnTypesTheChosenEmoji() {
    QFETCH(Target, target);
    QFETCH(QString, query);
    QFETCH(QString, tone);
    QFETCH(QString, expected);
    WaylandPickerSession session;
    QVERIFY(session.launch(tone));
    QVERIFY(session.openTarget(target));
    QVERIFY(session.toggle(true));
    QVERIFY(session.search(query));
    session.sway().screenshot(QStringLiteral("searched"));
    QVERIFY(session.keyboard().press(QStringLiteral("Return")));
    QVERIFY(session.waitForPanel(false));
    if (target == Target::terminal) {
        QVERIFY(session.waitForTerminalBytes(expected.toUtf8().size()));
    } else {
        // The keys have reached the compositor once the picker says so; Return ends the dialog.
        QVERIFY(
            !session.app()
                 .waitForLineStartingWith(QStringLiteral("TypeManager: Typed '%1'").arg(expected))
                 .isEmpty());
        QVERIFY(session.keyboard().press(QStringLiteral("Return")));
    }
    QCOMPARE(session.targetText(target), expected);
}

void TestWaylandPicker::joinerSequencesTypeWhole_data() {
    QTest::addColumn<Target>("target");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("tone");
    QTest::addColumn<QString>("expected");
    addTargets("family of four", {}, {}, QStringLiteral("👨‍👩‍👧‍👦"));
}

// Sequences the test catalogue does not hold, with code points repeated, handed to the typing
// service directly as the picker hands its text over.
void TestWaylandPicker::joinerSequencesTypeWhole() {
    QFETCH(Target, target);
    QFETCH(QString, expected);
    WaylandPickerSession session;
    QVERIFY(session.sway().isRunning());
    QVERIFY(session.openTarget(target));
    WaylandTextTyping typing(
        WaylandVirtualKeyboard::create(WaylandConnection::open(session.sway().socket().toUtf8())));
    QVERIFY(typing.isAvailable());
    QVERIFY(typing.type(expected));
    if (target == Target::terminal) {
        QVERIFY(session.waitForTerminalBytes(expected.toUtf8().size()));
    } else {
        WaylandTestKeyboard keyboard(session.sway().socket());
        QVERIFY(keyboard.press(QStringLiteral("Return")));
    }
    QCOMPARE(session.targetText(target), expected);
}

// The compositor places the panel in the middle of the output and gives it the focus; Escape,
// like the shortcut again, hands the focus back to the window that had it.
void TestWaylandPicker::toggleAndEscapeGiveTheFocusBack() {
    WaylandPickerSession session;
    QVERIFY(session.launch());
    QVERIFY(session.openTarget(Target::terminal));
    QVERIFY(session.toggle(true));
    const QRect panel = session.panelRect();
    QCOMPARE(panel.size(), QSize(320, 400));
    QCOMPARE(panel.center(), QRect(QPoint(0, 0), SwaySession::outputSize).center());
    session.sway().screenshot(QStringLiteral("shown"));
    QVERIFY(session.keyboard().press(QStringLiteral("Escape")));
    QVERIFY(session.waitForPanel(false));
    QCOMPARE(session.sway().focusedAppId(), QStringLiteral("foot"));
    QVERIFY(session.toggle(true));
    QVERIFY(session.toggle(false));
    QCOMPARE(session.sway().focusedAppId(), QStringLiteral("foot"));
    // Nothing the picker did reached the terminal.
    QCOMPARE(session.targetText(Target::terminal), QString());
}

void TestWaylandPicker::focusElsewhereDismissesThePanel_data() {
    QTest::addColumn<Target>("target");
    QTest::addColumn<bool>("byClick");
    QTest::newRow("foot focused by the compositor") << Target::terminal << false;
    QTest::newRow("click into foot") << Target::terminal << true;
    QTest::newRow("zenity focused by the compositor") << Target::gtkEntry << false;
}

// Another window taking the focus closes the panel as a click outside it does, through the one
// dismissal: nothing is typed, and the shortcut shows the panel again. The picker's own menu and
// skin-tone selector leave it open, and so does an alert of the picker's taking the focus.
void TestWaylandPicker::focusElsewhereDismissesThePanel() {
    QFETCH(Target, target);
    QFETCH(bool, byClick);
    const QString targetId =
        target == Target::terminal ? QStringLiteral("foot") : QStringLiteral("zenity");
    const QString panelId = QStringLiteral("marblequill");
    constexpr int kLongerThanAFocusChange = 400;
    WaylandPickerSession session;
    QVERIFY(session.launch());
    QVERIFY(session.openTarget(target));
    QVERIFY(session.toggle(true));
    QVERIFY(session.search(QStringLiteral("waving")));
    const QPoint panel = session.panelRect().topLeft();
    WaylandTestPointer pointer(session.sway().socket(), SwaySession::outputSize);
    QVERIFY(pointer.isReady());

    // Escape goes to the open menu, which closes; without a menu it would close the panel.
    QVERIFY(pointer.click(panel + PanelLayout::menuButton().center()));
    QTest::qWait(kLongerThanAFocusChange);
    session.sway().screenshot(QStringLiteral("menu"));
    QCOMPARE(session.sway().focusedAppId(), panelId);
    QVERIFY(session.keyboard().press(QStringLiteral("Escape")));
    QTest::qWait(kLongerThanAFocusChange);
    QCOMPARE(session.sway().focusedAppId(), panelId);

    const QRect hand = PanelLayout({1}).item(0, 0);
    const QRect selector = PanelLayout::toneSelector(hand).translated(panel);
    const QImage before = session.sway().screenshot(QStringLiteral("searched"));
    QVERIFY(pointer.click(panel + hand.center(), WaylandTestPointer::Button::right));
    QTest::qWait(kLongerThanAFocusChange);
    const QImage opened = session.sway().screenshot(QStringLiteral("tones"));
    QVERIFY(!before.isNull() && opened.copy(selector) != before.copy(selector));
    QCOMPARE(session.sway().focusedAppId(), panelId);

    // The test's data service has no update feed: the check ends in an alert, which Return closes.
    QVERIFY(handOver(session, QStringLiteral("--check-for-updates")));
    QVERIFY(!session.app()
                 .waitForLineStartingWith(QStringLiteral("UpdateManager: Update check failed"))
                 .isEmpty());
    QTest::qWait(kLongerThanAFocusChange);
    session.sway().screenshot(QStringLiteral("alert"));
    QVERIFY(session.waitForPanelMapped(true, 0));
    QVERIFY(session.keyboard().press(QStringLiteral("Return")));
    QTest::qWait(kLongerThanAFocusChange);
    QCOMPARE(session.sway().focusedAppId(), panelId);

    if (byClick)
        QVERIFY(pointer.click(QPoint(20, 20)));
    else
        QVERIFY(session.sway().command(QStringLiteral("[app_id=%1] focus").arg(targetId)));
    QVERIFY(session.waitForPanelMapped(false));
    QCOMPARE(session.sway().focusedAppId(), targetId);

    QVERIFY(session.toggle(true));
    QVERIFY(session.toggle(false));
    QCOMPARE(session.sway().focusedAppId(), targetId);
    if (target == Target::gtkEntry)
        QVERIFY(session.keyboard().press(QStringLiteral("Return")));
    QCOMPARE(session.targetText(target), QString());
}

// Alt+click copies instead of typing: the emoji and both concealment markers stay on the
// clipboard after the panel has gone.
void TestWaylandPicker::altClickCopiesWithTheMarkers() {
    WaylandPickerSession session;
    QVERIFY(session.launch());
    QVERIFY(session.openTarget(Target::terminal));
    QVERIFY(session.toggle(true));
    QVERIFY(session.search(QStringLiteral("cheerful")));
    const QPoint item = session.panelRect().topLeft() + PanelLayout({1}).item(0, 0).center();
    WaylandTestPointer pointer(session.sway().socket(), SwaySession::outputSize);
    QVERIFY(pointer.isReady());
    QVERIFY(session.keyboard().hold(WaylandTestKeyboard::alt));
    QVERIFY(pointer.click(item));
    QVERIFY(session.keyboard().hold(0));
    session.sway().screenshot(QStringLiteral("clicked"));
    QVERIFY(session.waitForPanel(false));
    QCOMPARE(QString::fromUtf8(
                 WaylandClipboard::paste(session.sway(), {QStringLiteral("--no-newline")})),
             QStringLiteral("😀"));
    const QList<QByteArray> types =
        WaylandClipboard::paste(session.sway(), {QStringLiteral("--list-types")}).split('\n');
    QVERIFY2(types.contains("org.nspasteboard.ConcealedType"), types.join(' ').constData());
    QVERIFY(types.contains("x-kde-passwordManagerHint"));
    QCOMPARE(WaylandClipboard::paste(session.sway(),
                                     {QStringLiteral("--no-newline"), QStringLiteral("--type"),
                                      QStringLiteral("org.nspasteboard.ConcealedType")}),
             QByteArray("marblequill"));
    QCOMPARE(WaylandClipboard::paste(session.sway(),
                                     {QStringLiteral("--no-newline"), QStringLiteral("--type"),
                                      QStringLiteral("x-kde-passwordManagerHint")}),
             QByteArray("secret"));
    QCOMPARE(session.targetText(Target::terminal), QString());
}

// A typist's pace: the shortcut, a query, Return, and at once the next one.
void TestWaylandPicker::twoHundredChoicesInARowLoseNothing() {
    constexpr int kChoices = 200;
    const QString emoji = QStringLiteral("😀");
    WaylandPickerSession session;
    QVERIFY(session.launch());
    QVERIFY(session.openTarget(Target::terminal));
    for (int choice = 1; choice <= kChoices; ++choice) {
        QVERIFY2(session.toggle(true), qPrintable(QString::number(choice)));
        QVERIFY(session.search(QStringLiteral("cheerful")));
        QVERIFY(session.keyboard().press(QStringLiteral("Return")));
        QVERIFY2(session.waitForTerminalBytes(choice * emoji.toUtf8().size()),
                 qPrintable(QStringLiteral("choice %1: %2")
                                .arg(choice)
                                .arg(session.targetText(Target::terminal))));
    }
    QCOMPARE(session.targetText(Target::terminal), emoji.repeated(kChoices));
}

namespace {

// The compositor runs as another user, and the picker's bindings it starts must reach the bus.
QString reachableFolder(const QTemporaryDir& folder) {
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ExeOther);
    return folder.path();
}

// The stand-in portal on a session bus of its own.
struct PortalOnPrivateBus {
    QTemporaryDir folder;
    PrivateSessionBus bus{reachableFolder(folder)};
    StandInPortal portal{bus.address()};

    bool isReady() const { return !bus.address().isEmpty() && portal.isReady(); }
};

} // namespace

// Where the desktop's portal offers GlobalShortcuts (tried against a stand-in: sway has no such
// portal), the picker binds "Show emoji picker" there and each press toggles the panel.
void TestWaylandPicker::portalShortcutTogglesThePanel() {
    WaylandPickerSession session;
    PortalOnPrivateBus standIn;
    QVERIFY(standIn.isReady());
    StandInPortal& portal = standIn.portal;
    session.useSessionBus(standIn.bus.address());
    QVERIFY(session.launch());
    QVERIFY(session.app().waitForLine(
        QStringLiteral("[Marblequill] Global shortcut bound through the GlobalShortcuts portal")));
    QStringList members;
    for (const QDBusMessage& call : portal.calls())
        members.append(call.member());
    QCOMPARE(members,
             (QStringList{QStringLiteral("Register"), QStringLiteral("CreateSession"),
                          QStringLiteral("ListShortcuts"), QStringLiteral("BindShortcuts")}));
    const QDBusMessage& binding = portal.calls().last();
    QCOMPARE(binding.arguments().at(0).value<QDBusObjectPath>().path().section(u'/', -1),
             QStringLiteral("marblequill"));
    const QDBusArgument shortcuts = binding.arguments().at(1).value<QDBusArgument>();
    QList<std::pair<QString, QVariantMap>> bound;
    shortcuts.beginArray();
    while (!shortcuts.atEnd()) {
        std::pair<QString, QVariantMap> shortcut;
        shortcuts.beginStructure();
        shortcuts >> shortcut.first >> shortcut.second;
        shortcuts.endStructure();
        bound.append(shortcut);
    }
    shortcuts.endArray();
    QCOMPARE(bound.size(), 1);
    QCOMPARE(bound.first().first, QStringLiteral("show-emoji-picker"));
    QCOMPARE(bound.first().second.value(QStringLiteral("description")).toString(),
             QStringLiteral("Show emoji picker"));
    QCOMPARE(bound.first().second.value(QStringLiteral("preferred_trigger")).toString(),
             QStringLiteral("CTRL+LOGO+space"));

    QVERIFY(session.openTarget(Target::terminal));
    QVERIFY(portal.activate(QStringLiteral("show-emoji-picker")));
    QVERIFY(session.waitForPanel(true));
    QVERIFY(portal.activate(QStringLiteral("show-emoji-picker")));
    QVERIFY(session.waitForPanel(false));
    QCOMPARE(session.sway().focusedAppId(), QStringLiteral("foot"));
    // Another application's shortcut is not ours.
    QVERIFY(portal.activate(QStringLiteral("something-else")));
    QTest::qWait(300);
    QCOMPARE(session.sway().focusedAppId(), QStringLiteral("foot"));
}

// The compositor, the typing route it offers and the hot key's route, as --check finds them:
// only what it confirmed is "ok".
void TestWaylandPicker::selfCheckReportsTheWaylandRoutes() {
    WaylandPickerSession session;
    QVERIFY(session.launch());
    QProcess check;
    session.sway().prepare(check, session.app().executable(), {QStringLiteral("--check")},
                           session.app().home());
    check.start();
    QVERIFY(ExternalCommand::waitForFinished(check, 20000));
    const QStringList lines = QString::fromUtf8(check.readAllStandardOutput()).split(u'\n');
    for (const QString& expected :
         {QStringLiteral("[ ok ] Wayland session: compositor on "),
          QStringLiteral("[ ok ] Virtual keyboard: the compositor offers zwp_virtual_keyboard_v1"),
          QStringLiteral("[ ok ] Clipboard after a paste: the compositor offers "
                         "zwlr_data_control_manager_v1"),
          // The binding of the test's sway, read from its configuration.
          QStringLiteral("[ ok ] Hot key on Wayland: sway binds Ctrl+Mod4+space to "
                         "\"marblequill --toggle\"")}) {
        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                             [&](const QString& line) { return line.startsWith(expected); }),
                 qPrintable(lines.join(u'\n')));
    }
    QVERIFY(!lines.join(u'\n').contains(QStringLiteral("X11 session")));
}

// The emoji goes on the clipboard while the panel has the focus (sway takes the write), Ctrl+V
// follows through the portal once the panel is gone, and what another application had copied
// comes back whole.
void TestWaylandPicker::portalPasteKeepsTheEarlierClipboard() {
    WaylandPickerSession session;
    PortalOnPrivateBus standIn;
    QVERIFY(standIn.isReady());
    StandInPortal& portal = standIn.portal;
    session.useSessionBus(standIn.bus.address());
    QVERIFY(session.launch({}, {QStringLiteral("--paste-through-portal")}));
    QVERIFY(session.app().waitForLine(
        QStringLiteral("[Marblequill] Typing through the RemoteDesktop portal")));
    QVERIFY(session.openTarget(Target::terminal));
    QVERIFY(WaylandClipboard::copy(session.sway(), QStringLiteral("copied earlier 🌍").toUtf8()));
    const WaylandClipboard::Data before = WaylandClipboard::data(session.sway());
    QVERIFY(before.size() > 1);

    // The compositor's binding would start a picker outside this bus: the portal's shortcut.
    QVERIFY(portal.activate(QStringLiteral("show-emoji-picker")));
    QVERIFY(session.waitForPanel(true));
    QVERIFY(session.search(QStringLiteral("cheerful")));
    QVERIFY(session.keyboard().press(QStringLiteral("Return")));
    QVERIFY(session.waitForPanel(false));
    const auto pressedV = [&] {
        return std::any_of(portal.calls().begin(), portal.calls().end(),
                           [](const QDBusMessage& call) {
                               return call.member() == QLatin1String("NotifyKeyboardKeycode") &&
                                      call.arguments().at(2).toInt() == KEY_V;
                           });
    };
    QTRY_VERIFY(pressedV());
    QCOMPARE(WaylandClipboard::paste(session.sway(), {QStringLiteral("--no-newline")}),
             QStringLiteral("😀").toUtf8());
    QTRY_COMPARE_WITH_TIMEOUT(WaylandClipboard::data(session.sway()), before, 5000);
    QVERIFY(!session.app()
                 .waitForLineStartingWith(QStringLiteral("TypeManager: Clipboard restored to: "))
                 .isEmpty());
}

MQ_TEST_MAIN_WITH(QGuiApplication, TestWaylandPicker)
#include "tst_WaylandPicker.moc"
