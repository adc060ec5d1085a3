// The click elsewhere that closed the panel, as a tray icon's activation asks about it: the same
// click only soon after the press, with the pointer still where it was pressed, and only once.
#include "App/MarblequillWindow.h"
#include "Platform/Desktop/DesktopPlatform.h"
#include "Platform/Input/InputPlatform.h"
#include "doubles/TestGlobalEventSource.h"

#include "TestEnvironment.h"
#include "doubles/TestDesktopPlatform.h"
#include "doubles/TestInputPlatform.h"

#include <QApplication>
#include <QCursor>
#include <QtTest>

#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kSpan = 500ms;

TestGlobalEventSource& globalEvents() {
    return static_cast<TestGlobalEventSource&>(
        *InputPlatform::current().backends().globalEventSource);
}

void pressAt(const QPoint& pointer) {
    QCursor::setPos(pointer);
    globalEvents().send(InputEvent{InputEventType::leftMouseDown, 0, 0, {}});
}

} // namespace

class ClosingClickTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        InputPlatform::install(TestInputPlatform::create());
        DesktopPlatform::install(TestDesktopPlatform::create());
    }

    void cleanupTestCase() { InputPlatform::uninstall(); }

    void takenOnlyAsTheSameClick_data() {
        QTest::addColumn<bool>("pressInside");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<QPoint>("pointerMove");
        QTest::addColumn<bool>("shownAgain");
        QTest::addColumn<bool>("taken");
        QTest::newRow("at once") << false << 0 << QPoint() << false << true;
        QTest::newRow("the pointer a little off") << false << 0 << QPoint(2, 1) << false << true;
        QTest::newRow("the pointer moved away") << false << 0 << QPoint(40, 0) << false << false;
        QTest::newRow("after the span") << false << 600 << QPoint() << false << false;
        QTest::newRow("shown again since") << false << 0 << QPoint() << true << false;
        QTest::newRow("a press inside the panel") << true << 0 << QPoint() << false << false;
    }

    void takenOnlyAsTheSameClick() {
        QFETCH(bool, pressInside);
        QFETCH(int, waitMs);
        QFETCH(QPoint, pointerMove);
        QFETCH(bool, shownAgain);
        QFETCH(bool, taken);
        MarblequillWindow window;
        QCursor::setPos(400, 100);
        window.showAtMouseLocation();
        const QPoint press = pressInside ? window.geometry().center() : QPoint(40, 40);

        pressAt(press);
        QCOMPARE(window.isVisible(), pressInside);
        QTest::qWait(waitMs);
        QCursor::setPos(press + pointerMove);
        if (shownAgain) {
            window.showAtMouseLocation();
            window.dismiss();
        }

        QCOMPARE(window.takeClosingClick(kSpan), taken);
        // A click toggles the picker once: a second activation is a click of its own.
        QVERIFY(!window.takeClosingClick(kSpan));
    }
};

MQ_TEST_MAIN(ClosingClickTest)
#include "tst_ClosingClick.moc"
