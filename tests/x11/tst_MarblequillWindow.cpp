// The picker panel on a real X server with openbox, next to a zenity dialog standing for the
// user's application: its monitors and key tap, closing on a click elsewhere, focus on a click
// inside, and its rounded shape.
#include "App/MarblequillWindow.h"
#include "Models/Emoji.h"
#include "Platform/Desktop/DesktopPlatform.h"
#include "Platform/Input/InputPlatform.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11DesktopPlatform.h"
#include "Platform/X11/X11InputPlatform.h"
#include "doubles/TestEventTapBackend.h"
#include "doubles/TestGlobalEventSource.h"
#include "doubles/TestWorkspace.h"

#include "Views/EmojiCell.h"

#include "TestEnvironment.h"
#include "doubles/TestDesktopPlatform.h"
#include "doubles/TestInputPlatform.h"
#include "support/WindowProbe.h"
#include "support/Xdotool.h"
#include "support/ZenityEntry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QtTest>

#include <cstring>

namespace {

// How the panel is closed: every route ends in dismiss(), the choice of an emoji and the hot key
// by calling it.
enum class Dismissal { escapeKey, clickElsewhere, dismissCall };

// Puts the pointer where the panel then appears below it, away from the centred dialog.
void pointAt(const QPoint& point) {
    QVERIFY(WindowProbe::moveMouse(point));
    QTRY_COMPARE(QCursor::pos(), point);
}

// Onto the widget, then a step within it: Qt wakes tool tips on a move inside a widget, which a
// single jump onto it may not bring.
void hover(const QWidget& widget) {
    const QPoint centre = widget.mapToGlobal(widget.rect().center());
    pointAt(centre);
    pointAt(centre + QPoint(1, 1));
}

bool watchesAllKeys(const TestEventTapBackend& backend) {
    const std::vector<EventTapScope>& scopes = backend.watchedScopes();
    return std::any_of(scopes.begin(), scopes.end(),
                       [](const EventTapScope& scope) { return scope.isAllKeys(); });
}

QImage screenImage() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// Owns the selection a compositing manager announces itself with, for as long as it lives.
class CompositorStandIn {
public:
    CompositorStandIn()
        : connection(X11Connection::open({}))
        , window(xcb_generate_id(connection->handle())) {
        xcb_create_window(connection->handle(), XCB_COPY_FROM_PARENT, window, connection->root(), 0,
                          0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                          nullptr);
        const char name[] = "_NET_WM_CM_S0";
        auto atom =
            connection->reply(xcb_intern_atom_reply,
                              xcb_intern_atom(connection->handle(), 0, sizeof(name) - 1, name));
        xcb_set_selection_owner(connection->handle(), window, atom->atom, XCB_CURRENT_TIME);
        connection->flush();
        connection->reply(xcb_get_input_focus_reply, xcb_get_input_focus(connection->handle()));
    }

private:
    std::shared_ptr<X11Connection> connection;
    xcb_window_t window;
};

} // namespace

class TestMarblequillWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showingTwiceLeavesOneSetAndDismissingLeavesNone();
    void keysGoToThePanelWhileShownAndBackAfterwards();
    void clickElsewhereClosesThePanelAndReachesItsWindow();
    void clickInsideKeepsThePanelAndLendsItTheFocus();
    void focusTakenGoesBackToTheApplicationThatHadIt();
    void toolTipOfACellGoesWithThePanel_data();
    void toolTipOfACellGoesWithThePanel();
    void cornersAreCutWithoutCompositor();
    void mappedPanelShowsItsColourBeforeItsFirstPaint();
    void translucencyFollowsTheCompositor();

private:
    bool dismissBy(Dismissal dismissal);

    std::unique_ptr<MarblequillWindow> window;
};

void TestMarblequillWindow::initTestCase() {
    DesktopPlatform::install(X11DesktopPlatform::create());
}

void TestMarblequillWindow::init() {
    InputPlatform::install(X11InputPlatform::create());
    window = std::make_unique<MarblequillWindow>();
}

void TestMarblequillWindow::cleanup() {
    window.reset();
    InputPlatform::uninstall();
}

void TestMarblequillWindow::showingTwiceLeavesOneSetAndDismissingLeavesNone() {
    InputPlatform::install(TestInputPlatform::create());
    const InputPlatform::Services& input = InputPlatform::current().backends();
    auto& events = static_cast<TestGlobalEventSource&>(*input.globalEventSource);
    auto& taps = static_cast<TestEventTapBackend&>(*input.eventTapBackend);

    window->showAtMouseLocation();
    const auto firstLocal = window->localEventMonitor();
    window->showAtMouseLocation();

    QVERIFY(window->isVisible());
    QVERIFY(window->localEventMonitor() && window->globalEventMonitor() &&
            window->globalKeyEventMonitor());
    QVERIFY(window->localEventMonitor() != firstLocal);
    QVERIFY(window->keyEventInterceptor().isActive());
    QVERIFY(watchesAllKeys(taps));
    QVERIFY(events.isRunning());

    window->dismiss();

    QVERIFY(!window->isVisible());
    QCOMPARE(window->localEventMonitor(), std::nullopt);
    QCOMPARE(window->globalEventMonitor(), std::nullopt);
    QCOMPARE(window->globalKeyEventMonitor(), std::nullopt);
    // A monitor of the first showing left behind would keep the global source running.
    QVERIFY(!events.isRunning());
    QVERIFY(!window->keyEventInterceptor().isActive());
    QVERIFY(!watchesAllKeys(taps));
}

void TestMarblequillWindow::keysGoToThePanelWhileShownAndBackAfterwards() {
    ZenityEntry zenity;
    QVERIFY(zenity.isReady());
    window->showAtMouseLocation();
    QVERIFY(window->keyEventInterceptor().isActive());

    QVERIFY(Xdotool::type(QStringLiteral("lost")));
    // Escape would end the dialog; here it reaches only the panel, which closes.
    QVERIFY(Xdotool::key({QStringLiteral("Escape")}));
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(zenity.isRunning());
    QVERIFY(!window->keyEventInterceptor().isActive());

    QVERIFY(Xdotool::type(QStringLiteral("kept")));
    QVERIFY(Xdotool::key({QStringLiteral("Return")}));
    QCOMPARE(zenity.waitForOutput(), std::optional(QStringLiteral("kept")));
}

void TestMarblequillWindow::clickElsewhereClosesThePanelAndReachesItsWindow() {
    ZenityEntry zenity;
    QVERIFY(zenity.isReady());
    const quint64 zenityWindow = WindowProbe::focusedActiveWindow();
    pointAt({100, 100});
    window->showAtMouseLocation();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    QVERIFY(WindowProbe::clickZenityOkButton(zenityWindow));

    QTRY_VERIFY(!window->isVisible());
    // The dialog saw its OK button pressed: it printed its empty field and ended.
    QCOMPARE(zenity.waitForOutput(), std::optional(QString()));
}

void TestMarblequillWindow::clickInsideKeepsThePanelAndLendsItTheFocus() {
    ZenityEntry zenity;
    QVERIFY(zenity.isReady());
    const quint64 zenityWindow = WindowProbe::focusedActiveWindow();
    pointAt({100, 100});
    window->showAtMouseLocation();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(WindowProbe::focusedWindow(), zenityWindow);

    QVERIFY(WindowProbe::clickAt(window->geometry().center()));

    QTRY_VERIFY(window->isKeyWindow());
    QCOMPARE(WindowProbe::focusedWindow(), quint64(window->winId()));
    QTest::qWait(100);
    QVERIFY(window->isVisible());

    // On X11 only a click elsewhere closes it, not the focus moving away without one.
    QVERIFY(Xdotool::activate(QString::number(zenityWindow)));
    QTRY_COMPARE(WindowProbe::focusedWindow(), zenityWindow);
    QTest::qWait(300);
    QVERIFY(window->isVisible());
    QVERIFY(WindowProbe::clickAt(window->geometry().center()));
    QTRY_VERIFY(window->isKeyWindow());

    // Hidden, the panel hands the keyboard back to the application it came from.
    window->dismiss();
    QTRY_COMPARE(WindowProbe::focusedWindow(), zenityWindow);
    QVERIFY(Xdotool::type(QStringLiteral("back")));
    QVERIFY(Xdotool::key({QStringLiteral("Return")}));
    QCOMPARE(zenity.waitForOutput(), std::optional(QStringLiteral("back")));
}

// openbox refocuses a window by itself when the focus falls back to the root; without a window
// manager nobody does, so the panel has to.
void TestMarblequillWindow::focusTakenGoesBackToTheApplicationThatHadIt() {
    auto desktop = TestDesktopPlatform::create();
    auto& workspace = static_cast<TestWorkspace&>(*desktop->backends().workspace);
    const RunningApplication editor(QStringLiteral("Editor"), QStringLiteral("Notes"), 42, 7);
    workspace.setFrontmostApplication(editor);
    DesktopPlatform::install(std::move(desktop));
    window->showAtMouseLocation();
    QVERIFY(WindowProbe::clickAt(window->geometry().center()));
    QTRY_VERIFY(window->isKeyWindow());

    window->dismiss();

    QCOMPARE(workspace.activations().size(), size_t(1));
    QCOMPARE(workspace.activations().front().application, editor);
    QCOMPARE(workspace.activations().front().options, Workspace::ActivateIgnoringOtherApps);
    // A panel that never had the focus hands nothing back.
    window->showAtMouseLocation();
    window->dismiss();
    QCOMPARE(workspace.activations().size(), size_t(1));
    DesktopPlatform::install(X11DesktopPlatform::create());
}

bool TestMarblequillWindow::dismissBy(Dismissal dismissal) {
    switch (dismissal) {
    case Dismissal::escapeKey:
        return Xdotool::key({QStringLiteral("Escape")});
    case Dismissal::clickElsewhere:
        return WindowProbe::clickAt(window->geometry().bottomRight() + QPoint(100, 100));
    case Dismissal::dismissCall:
        window->dismiss();
        return true;
    }
    return false;
}

void TestMarblequillWindow::toolTipOfACellGoesWithThePanel_data() {
    QTest::addColumn<Dismissal>("dismissal");
    QTest::addColumn<bool>("toolTipShownFirst");
    QTest::newRow("Escape") << Dismissal::escapeKey << true;
    QTest::newRow("click elsewhere") << Dismissal::clickElsewhere << true;
    QTest::newRow("choice, hot key") << Dismissal::dismissCall << true;
    // The pointer still rests where the cell was: its tool tip must not come up after the panel.
    QTest::newRow("hidden before the tip shows") << Dismissal::escapeKey << false;
}

void TestMarblequillWindow::toolTipOfACellGoesWithThePanel() {
    QFETCH(Dismissal, dismissal);
    QFETCH(bool, toolTipShownFirst);
    Emoji waving;
    waving.codepoint = QStringLiteral("1f44b");
    waving.character = QStringLiteral("\U0001F44B");
    waving.name = QStringLiteral("waving hand");
    pointAt({640, 200});
    auto* cell = new EmojiCell(EmojiDataManager::shared(), window->contentContainerView());
    cell->setGeometry(100, 100, EmojiCell::cellSize, EmojiCell::cellSize);
    cell->configure(waving);
    window->showAtMouseLocation();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    hover(*cell);
    if (toolTipShownFirst)
        QTRY_VERIFY(QToolTip::isVisible() && QToolTip::text() == waving.name);
    QVERIFY(dismissBy(dismissal));
    QTRY_VERIFY(!window->isVisible());

    QVERIFY(!QToolTip::isVisible());
    QTest::qWait(cell->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay) + 300);
    QVERIFY(!QToolTip::isVisible());
}

void TestMarblequillWindow::cornersAreCutWithoutCompositor() {
    // A bright window behind the panel: without the cut, its corners would show the panel's
    // unpainted pixels instead.
    QWidget backdrop;
    backdrop.setAutoFillBackground(true);
    backdrop.setPalette(QPalette(Qt::red));
    backdrop.setGeometry(300, 100, 700, 600);
    backdrop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
    pointAt({640, 200});
    window->showAtMouseLocation();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QRect frame = window->geometry();
    QCOMPARE(frame.size(), MarblequillWindow::panelSize);
    const QColor background = window->palette().color(QPalette::Window);
    QTRY_COMPARE(QColor(screenImage().pixel(frame.center())), background);

    const QImage shown = screenImage();
    QCOMPARE(QColor(shown.pixel(frame.topLeft() + QPoint(16, 16))), background);
    for (const QPoint& corner :
         {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()})
        QCOMPARE(QColor(shown.pixel(corner)), QColor(Qt::red));
}

void TestMarblequillWindow::mappedPanelShowsItsColourBeforeItsFirstPaint() {
    pointAt({640, 200});
    window->showAtMouseLocation();
    // Qt paints only once the event loop runs again: have the server map the panel first.
    xcb_connection_t* qtConnection =
        qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    std::free(xcb_get_input_focus_reply(qtConnection, xcb_get_input_focus(qtConnection), nullptr));

    const std::shared_ptr<X11Connection> probe = X11Connection::open({});
    const QPoint centre = window->geometry().center();
    const auto image =
        probe->reply(xcb_get_image_reply,
                     xcb_get_image(probe->handle(), XCB_IMAGE_FORMAT_Z_PIXMAP, probe->root(),
                                   int16_t(centre.x()), int16_t(centre.y()), 1, 1, ~0u));
    QVERIFY(image && xcb_get_image_data_length(image.get()) >= 4);
    uint32_t pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(image.get()), sizeof pixel);
    QCOMPARE(QColor(QRgb(pixel & 0xffffff)), window->palette().color(QPalette::Window));
}

void TestMarblequillWindow::translucencyFollowsTheCompositor() {
    QVERIFY(!DesktopPlatform::current().compositor().isActive());
    window->showAtMouseLocation();
    QVERIFY(!window->mask().isEmpty());
    window->dismiss();
    {
        CompositorStandIn compositor;
        QVERIFY(DesktopPlatform::current().compositor().isActive());
        window->showAtMouseLocation();
        // The compositor blends the rounded corners; no shape is cut.
        QVERIFY(window->mask().isEmpty());
        window->dismiss();
    }
    QTRY_VERIFY(!DesktopPlatform::current().compositor().isActive());
    window->showAtMouseLocation();
    QVERIFY(!window->mask().isEmpty());
}

MQ_TEST_MAIN(TestMarblequillWindow)
#include "tst_MarblequillWindow.moc"
