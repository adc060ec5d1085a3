#include "App/MarblequillWindow.h"
#include "Platform/Desktop/DesktopPlatform.h"
#include "Platform/Input/InputPlatform.h"
#include "doubles/TestCompositor.h"
#include "doubles/TestWindowBackground.h"

#include "TestEnvironment.h"
#include "doubles/TestDesktopPlatform.h"
#include "doubles/TestInputPlatform.h"

#include <QApplication>
#include <QtTest>

// What the panel asks the windowing system to fill it with before its first paint: its own
// colour when nothing composites, nothing under a compositor, which blends the corners.
class PanelBackgroundTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        InputPlatform::install(TestInputPlatform::create());
        DesktopPlatform::install(TestDesktopPlatform::create());
    }

    void followsTheCompositorAtEachShow() {
        const DesktopPlatform::Services& desktop = DesktopPlatform::current().backends();
        auto& compositor = static_cast<TestCompositor&>(*desktop.compositor);
        auto& background = static_cast<TestWindowBackground&>(*desktop.windowBackground);
        MarblequillWindow window;
        const auto shown = [&] {
            window.showAtMouseLocation();
            window.dismiss();
            return background.backgrounds.at(window.winId());
        };

        QCOMPARE(shown(), std::optional(window.palette().color(QPalette::Window)));
        compositor.setActive(true);
        QCOMPARE(shown(), std::nullopt);
        compositor.setActive(false);
        QCOMPARE(shown(), std::optional(window.palette().color(QPalette::Window)));
    }

    // Text behind a translucent panel shows through it unless the compositor blurs it: the
    // panel is see-through only over a blur, and asks for the blur wherever it is offered.
    void seeThroughOnlyWhereBlurred_data() {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("blurOffered");
        QTest::addColumn<bool>("blurAsked");
        QTest::addColumn<qreal>("opacity");
        QTest::newRow("no compositor") << false << false << false << 1.0;
        QTest::newRow("compositor without blur (xfwm4, GNOME)") << true << false << false << 1.0;
        QTest::newRow("compositor with blur (KWin)") << true << true << true << 0.88;
        QTest::newRow("blur announced, compositing off") << false << true << false << 1.0;
    }

    void seeThroughOnlyWhereBlurred() {
        QFETCH(bool, active);
        QFETCH(bool, blurOffered);
        QFETCH(bool, blurAsked);
        QFETCH(qreal, opacity);
        auto& compositor =
            static_cast<TestCompositor&>(*DesktopPlatform::current().backends().compositor);
        MarblequillWindow window;
        // The previous showing's blur goes when the compositor stops offering it.
        compositor.setActive(true);
        compositor.setBlurOffered(true);
        window.showAtMouseLocation();
        window.dismiss();
        compositor.setActive(active);
        compositor.setBlurOffered(blurOffered);
        window.showAtMouseLocation();
        QCOMPARE(compositor.blurred.at(window.winId()), blurAsked);
        QCOMPARE(window.backgroundOpacity(), opacity);
        window.dismiss();
        compositor.setActive(false);
        compositor.setBlurOffered(false);
    }
};

MQ_TEST_MAIN(PanelBackgroundTest)
#include "tst_PanelBackground.moc"
