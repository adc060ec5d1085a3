#include "App/CommandLineOptions.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QtTest>

class TestCommandLineOptions : public QObject {
    Q_OBJECT
private slots:
    void matchesWholeArgumentsAnywhere_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("targetApp"); // empty: none
        QTest::addColumn<bool>("showPicker");
        QTest::addColumn<bool>("disableEventTap");
        const QString exe = QStringLiteral("marblequill");
        QTest::newRow("none") << QStringList{exe} << QString() << false << false;
        QTest::newRow("target app")
            << QStringList{exe, "--target-app", "gedit"} << "gedit" << false << false;
        QTest::newRow("target app last")
            << QStringList{exe, "--show-picker", "--target-app"} << QString() << true << false;
        QTest::newRow("target app then show picker")
            << QStringList{exe, "--target-app", "--show-picker"} << "--show-picker" << true
            << false;
        QTest::newRow("target app twice")
            << QStringList{exe, "--target-app", "first", "--target-app", "second"} << "first"
            << false << false;
        QTest::newRow("case and prefix do not match")
            << QStringList{exe, "--Show-Picker", "--show-picker=1", "--disable-event-tap2"}
            << QString() << false << false;
        QTest::newRow("all three")
            << QStringList{exe, "--disable-event-tap", "--show-picker", "--target-app", "zenity"}
            << "zenity" << true << true;
    }

    void matchesWholeArgumentsAnywhere() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, targetApp);
        QFETCH(bool, showPicker);
        QFETCH(bool, disableEventTap);
        const CommandLineOptions options(arguments);
        QCOMPARE(options.targetApp().value_or(QString()), targetApp);
        QCOMPARE(options.targetApp().has_value(), !targetApp.isEmpty());
        QCOMPARE(options.showPicker(), showPicker);
        QCOMPARE(options.disableEventTap(), disableEventTap);
    }
};

MQ_TEST_GUILESS_MAIN(TestCommandLineOptions)
#include "tst_CommandLineOptions.moc"
