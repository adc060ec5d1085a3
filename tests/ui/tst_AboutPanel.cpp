// The About panel: a window manager writes its title into the frame beside an icon and three
// buttons, and cuts what does not fit ("Abou... equill" on a panel sized for two short lines).
#include "App/AboutPanel.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QtTest>

namespace {
// A title bar's icon and its three buttons, about 20 pixels each in the common themes, with
// room between them.
constexpr int kTitleBarButtons = 4 * 24;
} // namespace

class TestAboutPanel : public QObject {
    Q_OBJECT
private slots:
    // At the font sizes desktops use for window titles, bold as openbox draws them.
    void wideEnoughForItsTitle_data() {
        QTest::addColumn<int>("titlePoints");
        QTest::newRow("9 pt") << 9;
        QTest::newRow("11 pt") << 11;
        QTest::newRow("12 pt") << 12;
    }

    void wideEnoughForItsTitle() {
        QFETCH(int, titlePoints);
        const std::unique_ptr<QMessageBox> panel = AboutPanel::create();
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        QFont titleFont = QApplication::font();
        titleFont.setPointSize(titlePoints);
        titleFont.setBold(true);
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(panel->windowTitle());
        QVERIFY2(panel->width() >= titleWidth + kTitleBarButtons,
                 qPrintable(QStringLiteral("%1 px wide for a title of %2 px")
                                .arg(panel->width())
                                .arg(titleWidth)));
        QCOMPARE(panel->windowTitle(), QStringLiteral("About Marblequill"));
        QVERIFY(panel->text().contains(QCoreApplication::applicationVersion()));
    }
};

MQ_TEST_MAIN(TestAboutPanel)
#include "tst_AboutPanel.moc"
