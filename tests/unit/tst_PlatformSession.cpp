#include "TestEnvironment.h"

#include "Platform/Session/PlatformSession.h"

using Choice = PlatformSession::Choice;
Q_DECLARE_METATYPE(PlatformSession::Choice)

class TestPlatformSession : public QObject {
    Q_OBJECT

private slots:
    void choiceFollowsOptionThenSession_data();
    void choiceFollowsOptionThenSession();
};

void TestPlatformSession::choiceFollowsOptionThenSession_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<Choice>("expected");
    const QStringList wayland{QStringLiteral("WAYLAND_DISPLAY=wayland-1"),
                              QStringLiteral("DISPLAY=:0")};
    const QStringList x11{QStringLiteral("DISPLAY=:0"), QStringLiteral("XDG_SESSION_TYPE=x11")};
    QTest::newRow("wayland display") << QStringList{} << wayland << Choice{"wayland;xcb"};
    QTest::newRow("wayland session type, display not yet known")
        << QStringList{} << QStringList{QStringLiteral("XDG_SESSION_TYPE=wayland")}
        << Choice{"wayland;xcb"};
    QTest::newRow("empty wayland display")
        << QStringList{} << QStringList{QStringLiteral("WAYLAND_DISPLAY="), x11.first()}
        << Choice{};
    QTest::newRow("x11 session") << QStringList{} << x11 << Choice{};
    QTest::newRow("x11 forced on wayland")
        << QStringList{QStringLiteral("--x11")} << wayland << Choice{"xcb", true};
    QTest::newRow("wayland forced on x11")
        << QStringList{QStringLiteral("--wayland")} << x11 << Choice{"wayland"};
    QTest::newRow("qt platform set by hand")
        << QStringList{} << (wayland + QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen")})
        << Choice{};
    QTest::newRow("option wins over a qt platform set by hand")
        << QStringList{QStringLiteral("--wayland")}
        << (x11 + QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb")}) << Choice{"wayland"};
}

void TestPlatformSession::choiceFollowsOptionThenSession() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(Choice, expected);
    QProcessEnvironment variables;
    for (const QString& assignment : environment)
        variables.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
    const Choice choice = PlatformSession::choiceFor(
        QStringList{QStringLiteral("marblequill")} + arguments, variables);
    QCOMPARE(choice.qtPlatform, expected.qtPlatform);
    QCOMPARE(choice.hideWayland, expected.hideWayland);
}

MQ_TEST_GUILESS_MAIN(TestPlatformSession)
#include "tst_PlatformSession.moc"
