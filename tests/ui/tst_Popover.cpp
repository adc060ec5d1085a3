#include "Platform/UI/Popover.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QSignalSpy>
#include <QWidget>

namespace {

// The picker panel: a 320 x 400 window with the grid 52 points below its top.
struct Panel {
    Panel() {
        window.resize(320, 400);
        grid->setGeometry(0, 52, 320, 312);
        other->setGeometry(0, 0, 320, 52);
        content->resize(252, 52);
        popover.setContentView(content);
        popover.setContentSize({252, 52});
        window.show();
    }

    QWidget* cellAt(const QPoint& position) {
        auto* cell = new QWidget(grid);
        cell->setGeometry(QRect(position, QSize(40, 40)));
        cell->show();
        return cell;
    }

    QWidget window;
    QWidget otherWindow;
    QWidget* grid = new QWidget(&window);
    QWidget* other = new QWidget(&window);
    QWidget* content = new QWidget;
    Popover popover;
};

} // namespace

class TestPopover : public QObject {
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void closesOnInteractionOutside_data();
    void closesOnInteractionOutside();
    void closesWithItsWindow();
};

void TestPopover::placement_data() {
    QTest::addColumn<QPoint>("cellInGrid");
    QTest::addColumn<Popover::Edge>("edge");
    QTest::addColumn<QRect>("expected");

    // The cell at grid (x, y) is at panel (x, y + 52); the popover is 252 x 52, 4 points off.
    QTest::newRow("above, centred on the cell")
        << QPoint(134, 148) << Popover::Edge::Top << QRect(28, 144, 252, 52);
    QTest::newRow("above, kept inside on the left")
        << QPoint(8, 148) << Popover::Edge::Top << QRect(0, 144, 252, 52);
    QTest::newRow("above, kept inside on the right")
        << QPoint(272, 148) << Popover::Edge::Top << QRect(68, 144, 252, 52);
    QTest::newRow("no room above: below instead")
        << QPoint(52, -32) << Popover::Edge::Top << QRect(0, 64, 252, 52);
    QTest::newRow("below") << QPoint(134, 148) << Popover::Edge::Bottom << QRect(28, 244, 252, 52);
}

void TestPopover::placement() {
    QFETCH(QPoint, cellInGrid);
    QFETCH(Popover::Edge, edge);
    Panel panel;
    QWidget* cell = panel.cellAt(cellInGrid);

    panel.popover.show(cell->rect(), cell, edge);

    QVERIFY(panel.popover.isShown());
    QTEST(panel.popover.frame(), "expected");
    QCOMPARE(panel.content->window(), &panel.window);
    QVERIFY(panel.content->isVisible());
    QCOMPARE(panel.content->geometry(), QRect(0, 0, 252, 52));
    // Drawn above everything else in the panel.
    QCOMPARE(panel.window.childAt(panel.popover.frame().center()), panel.content);
}

enum class Target { Content, RestOfPanel, OtherWindow };

void TestPopover::closesOnInteractionOutside_data() {
    QTest::addColumn<Target>("where");
    QTest::addColumn<QEvent::Type>("interaction");

    const std::pair<Target, const char*> targets[] = {{Target::Content, "content"},
                                                      {Target::RestOfPanel, "rest of the panel"},
                                                      {Target::OtherWindow, "another window"}};
    for (const auto& [target, name] : targets) {
        QTest::addRow("press on %s", name) << target << QEvent::MouseButtonPress;
        QTest::addRow("wheel on %s", name) << target << QEvent::Wheel;
    }
}

void TestPopover::closesOnInteractionOutside() {
    QFETCH(Target, where);
    QFETCH(QEvent::Type, interaction);
    const bool outside = where != Target::Content;
    Panel panel;
    panel.otherWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel.window));
    QWidget* cell = panel.cellAt({134, 148});
    panel.popover.show(cell->rect(), cell, Popover::Edge::Top);
    QSignalSpy closed(&panel.popover, &Popover::didClose);
    QWidget* target = where == Target::Content       ? panel.content
                      : where == Target::RestOfPanel ? panel.other
                                                     : &panel.otherWindow;

    const auto interact = [&] {
        if (interaction == QEvent::MouseButtonPress) {
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(10, 10));
        } else {
            QWheelEvent wheel(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), {},
                              QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
        }
    };
    interact();
    interact();

    QCOMPARE(panel.popover.isShown(), !outside);
    QCOMPARE(closed.size(), outside ? 1 : 0);
    QCOMPARE(panel.content->isVisible(), !outside);
    panel.popover.close();
    QCOMPARE(closed.size(), 1);
}

void TestPopover::closesWithItsWindow() {
    Panel panel;
    QWidget* cell = panel.cellAt({134, 148});
    panel.popover.show(cell->rect(), cell, Popover::Edge::Top);
    QSignalSpy closed(&panel.popover, &Popover::didClose);

    panel.window.hide();

    QCOMPARE(closed.size(), 1);
    QVERIFY(!panel.popover.isShown());

    // It can be shown again afterwards, for another anchor.
    panel.window.show();
    QWidget* other = panel.cellAt({8, 148});
    panel.popover.show(other->rect(), other, Popover::Edge::Top);
    QVERIFY(panel.content->isVisible());
    QCOMPARE(panel.popover.frame(), QRect(0, 144, 252, 52));
}

MQ_TEST_MAIN(TestPopover)
#include "tst_Popover.moc"
