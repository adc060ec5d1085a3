// The panel in a light and a dark desktop theme, as a GTK desktop sets them (Qt's GTK platform
// theme reads GTK's own colours): its symbols stand out from what they are drawn on in both.
// The screenshots are kept in /tmp/mq-e2e/tst_PanelThemes.
#include "support/PickerSession.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QtTest>

namespace {

const QList<int> kCategories{7, 5, 4};
// WCAG 2's minimum for the parts of a control that a user must see (1.4.11, non-text contrast).
constexpr double kLegible = 3.0;

} // namespace

class TestPanelThemes : public QObject {
    Q_OBJECT
private slots:
    void symbolsStandOutInEveryTheme_data() {
        QTest::addColumn<QString>("gtkTheme");
        QTest::newRow("light") << "Adwaita";
        QTest::newRow("dark") << "Adwaita:dark";
    }

    void symbolsStandOutInEveryTheme() {
        QFETCH(QString, gtkTheme);
        PickerSession session;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
        environment.insert(QStringLiteral("GTK_THEME"), gtkTheme);
        session.app().setLauncher({QStringLiteral("/usr/bin/env")}, environment);
        QVERIFY(session.launch());
        QVERIFY(session.showPanelOverNewTarget());
        const std::optional<PanelPicture> picture =
            session.waitForGrid(QStringLiteral("panel-") + QTest::currentDataTag(), kCategories);
        QVERIFY(picture);

        const double menu = picture->symbolContrast(PanelLayout::menuButton());
        const double magnifier = picture->symbolContrast(PanelLayout::magnifier());
        qInfo("%s: the menu symbol stands out %.2f:1, the magnifier %.2f:1",
              QTest::currentDataTag(), menu, magnifier);
        QVERIFY2(menu >= kLegible, qPrintable(QString::number(menu)));
        QVERIFY2(magnifier >= kLegible, qPrintable(QString::number(magnifier)));
    }
};

MQ_TEST_MAIN(TestPanelThemes)
#include "tst_PanelThemes.moc"
