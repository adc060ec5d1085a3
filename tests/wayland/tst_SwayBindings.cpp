#include "TestEnvironment.h"

#include "Platform/Wayland/SwayBindings.h"

// Which keys a sway configuration binds to the picker's toggle, as --check reports them.
class TestSwayBindings : public QObject {
    Q_OBJECT

private slots:
    void findsTheToggleBinding_data();
    void findsTheToggleBinding();
};

void TestSwayBindings::findsTheToggleBinding_data() {
    QTest::addColumn<QString>("configuration");
    QTest::addColumn<QString>("keys");
    QTest::newRow("bindsym") << QStringLiteral(
                                    "set $mod Mod4\n"
                                    "bindsym Ctrl+Mod4+space exec marblequill --toggle\n")
                             << QStringLiteral("Ctrl+Mod4+space");
    QTest::newRow("options and a full path")
        << QStringLiteral("  bindsym --to-code --no-repeat $mod+period exec /usr/bin/marblequill "
                          "--toggle\n")
        << QStringLiteral("$mod+period");
    QTest::newRow("bindcode") << QStringLiteral("bindcode 133+65 exec marblequill --toggle")
                              << QStringLiteral("133+65");
    QTest::newRow("commented out")
        << QStringLiteral("# bindsym Mod4+e exec marblequill --toggle\n") << QString();
    QTest::newRow("another command of the picker's")
        << QStringLiteral("bindsym Mod4+e exec marblequill --about\n") << QString();
    QTest::newRow("another program")
        << QStringLiteral("bindsym Mod4+e exec notmarblequill --toggle\n") << QString();
    QTest::newRow("no bindings") << QString() << QString();
}

void TestSwayBindings::findsTheToggleBinding() {
    QFETCH(QString, configuration);
    QFETCH(QString, keys);
    QCOMPARE(SwayBindings::toggleBindingIn(configuration).value_or(QString()), keys);
}

MQ_TEST_GUILESS_MAIN(TestSwayBindings)
#include "tst_SwayBindings.moc"
