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

    void actionsAreTold_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<bool>("about");
        QTest::addColumn<bool>("checkForUpdates");
        QTest::addColumn<bool>("asksForAction");
        QTest::newRow("none") << QStringList{} << false << false << false << false;
        QTest::newRow("only settings") << QStringList{"--disable-event-tap", "--target-app", "x"}
                                       << false << false << false << false;
        QTest::newRow("show picker")
            << QStringList{"--show-picker"} << false << false << false << true;
        QTest::newRow("toggle") << QStringList{"--toggle"} << true << false << false << true;
        QTest::newRow("about and updates")
            << QStringList{"--check-for-updates", "--about"} << false << true << true << true;
        QTest::newRow("as the target app's name")
            << QStringList{"--target-app", "--toggle"} << true << false << false << true;
        QTest::newRow("near misses")
            << QStringList{"--Toggle", "--about=1", "-about", "--check-for-update"} << false
            << false << false << false;
    }

    void actionsAreTold() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, toggle);
        QFETCH(bool, about);
        QFETCH(bool, checkForUpdates);
        QFETCH(bool, asksForAction);
        const CommandLineOptions options(arguments);
        QCOMPARE(options.toggle(), toggle);
        QCOMPARE(options.about(), about);
        QCOMPARE(options.checkForUpdates(), checkForUpdates);
        QCOMPARE(options.asksForAction(), asksForAction);
    }
};

MQ_TEST_GUILESS_MAIN(TestCommandLineOptions)
#include "tst_CommandLineOptions.moc"
