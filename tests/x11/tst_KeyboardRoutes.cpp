// The three routes by which keys reach the picker on a real X server with openbox, next to a
// zenity dialog standing for the user's application: the key interceptor while the dialog keeps
// the focus, and, with interception disabled, the local monitor while the panel holds the focus
// and the global monitor once the dialog has it back.
#include "App/CommandLineOptions.h"
#include "App/MarblequillWindow.h"
#include "Platform/Desktop/DesktopPlatform.h"
#include "Platform/Input/InputPlatform.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/X11/X11DesktopPlatform.h"
#include "Platform/X11/X11InputPlatform.h"

#include "SectionSizesDataSource.h"
#include "TestEnvironment.h"
#include "support/WindowProbe.h"
#include "support/Xdotool.h"
#include "support/ZenityEntry.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

const QStringList withoutInterception{QStringLiteral("--disable-event-tap")};

QString selectionOf(const CollectionView& view) {
    const QSet<IndexPath> selection = view.selectionIndexPaths();
    if (selection.isEmpty())
        return QStringLiteral("none");
    return QStringLiteral("%1:%2").arg(selection.begin()->section).arg(selection.begin()->item);
}

} // namespace

class KeyboardRoutesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ZenityEntry> zenity;
    quint64 zenityWindow = 0;
    std::unique_ptr<MarblequillWindow> window;
    QLineEdit* field = nullptr;
    CollectionView* grid = nullptr;
    SectionSizesDataSource sections{{10, 4}};

    // A panel with a search field above a grid, shown below the pointer.
    void showPicker(const QStringList& arguments) {
        window = std::make_unique<MarblequillWindow>(CommandLineOptions(arguments));
        field = new QLineEdit(window->contentContainerView());
        field->setGeometry(8, 8, 304, 36);
        grid = new CollectionView(window->contentContainerView());
        sections.attach(*grid);
        grid->setGeometry(0, 52, 320, 312);
        window->setSearchField(field);
        window->setEmojiCollectionView(grid);
        window->showAtMouseLocation();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    QWidget* focus() const { return window->focusWidget(); }

private slots:
    void initTestCase() { DesktopPlatform::install(X11DesktopPlatform::create()); }

    void init() {
        InputPlatform::install(X11InputPlatform::create());
        zenity = std::make_unique<ZenityEntry>();
        QVERIFY(zenity->isReady());
        zenityWindow = WindowProbe::focusedActiveWindow();
        QVERIFY(zenityWindow);
    }

    void cleanup() {
        window.reset();
        zenity.reset();
        InputPlatform::uninstall();
    }

    void interceptedKeysWorkThePickerWhileTheApplicationKeepsTheFocus();
    void keysSentToThePanelGoThroughTheLocalMonitor();
    void keysSentElsewhereAreFollowedByTheGlobalMonitor();
};

// The panel never holds the keyboard focus here: the field and the grid take turns as the
// panel's own focus widget.
void KeyboardRoutesTest::interceptedKeysWorkThePickerWhileTheApplicationKeepsTheFocus() {
    showPicker({});
    QVERIFY(window->keyEventInterceptor().isActive());

    QVERIFY(Xdotool::type(QStringLiteral("fa")));
    QTRY_COMPARE(field->text(), QStringLiteral("fa"));
    QVERIFY(Xdotool::key({QStringLiteral("Down")}));
    QTRY_COMPARE(selectionOf(*grid), QStringLiteral("0:0"));
    QCOMPARE(focus(), grid);
    QVERIFY(Xdotool::key({QStringLiteral("Right"), QStringLiteral("Down")}));
    QTRY_COMPARE(selectionOf(*grid), QStringLiteral("0:8"));
    QVERIFY(Xdotool::type(QStringLiteral("c")));
    QTRY_COMPARE(field->text(), QStringLiteral("fac"));
    QCOMPARE(focus(), field);
    QVERIFY(Xdotool::key({QStringLiteral("BackSpace")}));
    QTRY_COMPARE(field->text(), QStringLiteral("fa"));
    QCOMPARE(WindowProbe::focusedWindow(), zenityWindow);

    QVERIFY(Xdotool::key({QStringLiteral("Escape")}));
    QTRY_VERIFY(!window->isVisible());
    // None of it reached the dialog.
    QVERIFY(Xdotool::type(QStringLiteral("ok")));
    QVERIFY(Xdotool::key({QStringLiteral("Return")}));
    QCOMPARE(zenity->waitForOutput(), std::optional(QStringLiteral("ok")));
}

void KeyboardRoutesTest::keysSentToThePanelGoThroughTheLocalMonitor() {
    showPicker(withoutInterception);
    QVERIFY(!window->keyEventInterceptor().isActive());
    QTRY_VERIFY(window->isKeyWindow());

    QVERIFY(Xdotool::type(QStringLiteral("fa")));
    QTRY_COMPARE(field->text(), QStringLiteral("fa"));
    QVERIFY(Xdotool::key({QStringLiteral("Tab")}));
    QTRY_COMPARE(focus(), grid);
    QCOMPARE(selectionOf(*grid), QStringLiteral("0:0"));
    QVERIFY(Xdotool::key({QStringLiteral("Right")}));
    QTRY_COMPARE(selectionOf(*grid), QStringLiteral("0:1"));
    QVERIFY(Xdotool::type(QStringLiteral("c")));
    QTRY_COMPARE(field->text(), QStringLiteral("fac"));
    QCOMPARE(focus(), field);

    QVERIFY(Xdotool::key({QStringLiteral("Escape")}));
    QTRY_VERIFY(!window->isVisible());
    // The dialog has the keyboard back, and saw none of it.
    QTRY_COMPARE(WindowProbe::focusedWindow(), zenityWindow);
    QVERIFY(Xdotool::type(QStringLiteral("ok")));
    QVERIFY(Xdotool::key({QStringLiteral("Return")}));
    QCOMPARE(zenity->waitForOutput(), std::optional(QStringLiteral("ok")));
}

void KeyboardRoutesTest::keysSentElsewhereAreFollowedByTheGlobalMonitor() {
    showPicker(withoutInterception);
    QTRY_VERIFY(window->isKeyWindow());
    QVERIFY(Xdotool::activate(QString::number(zenityWindow)));
    QTRY_VERIFY(!window->isKeyWindow());
    QVERIFY(window->isVisible());

    // The dialog receives the keys, and the picker follows them.
    QVERIFY(Xdotool::type(QStringLiteral("fa")));
    QTRY_COMPARE(field->text(), QStringLiteral("fa"));
    QVERIFY(Xdotool::key({QStringLiteral("Down")}));
    QTRY_COMPARE(selectionOf(*grid), QStringLiteral("0:0"));
    QVERIFY(Xdotool::key({QStringLiteral("Escape")}));
    QTRY_VERIFY(!window->isVisible());
}

MQ_TEST_MAIN(KeyboardRoutesTest)
#include "tst_KeyboardRoutes.moc"
