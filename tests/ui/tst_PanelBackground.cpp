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
};

MQ_TEST_MAIN(PanelBackgroundTest)
#include "tst_PanelBackground.moc"
