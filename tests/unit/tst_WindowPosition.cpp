// Where the picker panel appears: below the pointer on the screen under it, kept inside that
// screen's visible frame. Coordinates are Qt's (origin top-left, y downwards).
#include "App/MarblequillWindow.h"

#include "TestEnvironment.h"

#include <QtTest>

namespace {

const QSize kPanel = MarblequillWindow::panelSize;

// 1440 x 900 with a 25-point top panel, the laptop screen of the examples.
const Screen kLaptop(QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875));
// To the right of the laptop, without panels.
const Screen kRightMonitor(QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 1080));
// Below the laptop.
const Screen kLowerMonitor(QRect(0, 900, 1440, 900), QRect(0, 900, 1440, 900));
// Smaller than the panel.
const Screen kTinyScreen(QRect(0, 0, 300, 300), QRect(0, 0, 300, 300));

} // namespace

Q_DECLARE_METATYPE(std::vector<Screen>)

class TestWindowPosition : public QObject {
    Q_OBJECT

private slots:
    void position_data();
    void position();
};

void TestWindowPosition::position_data() {
    QTest::addColumn<QPoint>("mouse");
    QTest::addColumn<std::vector<Screen>>("screens");
    QTest::addColumn<QPoint>("origin");

    const std::vector<Screen> laptop{kLaptop};
    const std::vector<Screen> sideBySide{kLaptop, kRightMonitor};
    QTest::newRow("centred 10 below the pointer") << QPoint(700, 400) << laptop << QPoint(540, 410);
    QTest::newRow("50 above the bottom: bottom edge 8 inside, over the pointer")
        << QPoint(700, 850) << laptop << QPoint(540, 492);
    QTest::newRow("near the right edge: right edge 8 inside")
        << QPoint(1430, 400) << laptop << QPoint(1112, 410);
    QTest::newRow("near the left edge: left edge 8 inside")
        << QPoint(20, 400) << laptop << QPoint(8, 410);
    QTest::newRow("on the top panel: top edge 8 below the visible top")
        << QPoint(700, 5) << laptop << QPoint(540, 33);
    QTest::newRow("last pixel of the laptop stays on it")
        << QPoint(1439, 899) << sideBySide << QPoint(1112, 492);
    QTest::newRow("right edge of the left screen belongs to the right screen")
        << QPoint(1440, 400) << sideBySide << QPoint(1448, 410);
    QTest::newRow("on the right screen") << QPoint(2400, 1070) << sideBySide << QPoint(2240, 672);
    QTest::newRow("bottom edge of the upper screen belongs to the lower screen")
        << QPoint(700, 900) << std::vector<Screen>{kLaptop, kLowerMonitor} << QPoint(540, 910);
    QTest::newRow("off every screen: kept on the primary one")
        << QPoint(-500, 3000) << std::vector<Screen>{kRightMonitor, kLaptop} << QPoint(1448, 672);
    QTest::newRow("panel larger than the screen: top-left edges win")
        << QPoint(150, 150) << std::vector<Screen>{kTinyScreen} << QPoint(8, 8);
    QTest::newRow("no screen at all") << QPoint(700, 400) << std::vector<Screen>{} << QPoint(0, 0);
}

void TestWindowPosition::position() {
    QFETCH(QPoint, mouse);
    QFETCH(std::vector<Screen>, screens);
    QFETCH(QPoint, origin);
    QCOMPARE(MarblequillWindow::calculateWindowPosition(mouse, screens, kPanel), origin);
}

MQ_TEST_GUILESS_MAIN(TestWindowPosition)
#include "tst_WindowPosition.moc"
