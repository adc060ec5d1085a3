// Ctrl+Q quits whenever the picker has the keyboard, and an open menu of the picker gets its
// keys; while keys go to the user's application, Ctrl+Q stays that application's.
#include "support/PickerSession.h"

#include "TestEnvironment.h"
#include "x11/support/ExternalCommand.h"
#include "x11/support/Xdotool.h"

#include <QApplication>
#include <QtTest>

#include <memory>

namespace {

// Where the panel's field and its "..." button are, in the panel's coordinates.
constexpr QPoint kSearchField{140, 26};
constexpr QPoint kMenuButton{292, 26};

int visibleWindowsOfThePicker() {
    const ExternalCommand::Result search = ExternalCommand::run(
        QStringLiteral("xdotool"), {"search", "--onlyvisible", "--class", "^marblequill$"});
    return search.succeeded ? QString::fromUtf8(search.output).trimmed().split('\n').size() : 0;
}

} // namespace

class TestQuitKey : public QObject {
    Q_OBJECT

    std::unique_ptr<PickerSession> session;

    // The picker shown over a zenity entry, with the keyboard where `place` says.
    bool prepare(const QString& place) {
        if (place == QLatin1String("alert")) {
            if (!session->launch({QStringLiteral("--about")}))
                return false;
            const QString alert = Xdotool::waitForWindow(QStringLiteral("About Marblequill"));
            return !alert.isEmpty() && Xdotool::activate(alert);
        }
        if (!session->launch() || !session->showPanelOverNewTarget())
            return false;
        if (place == QLatin1String("panel"))
            return session->panel().click(kSearchField);
        if (place == QLatin1String("menu"))
            return session->panel().click(kMenuButton) &&
                   QTest::qWaitFor([] { return visibleWindowsOfThePicker() == 2; }, 5000);
        return true;
    }

private slots:
    void init() { session = std::make_unique<PickerSession>(); }
    void cleanup() { session.reset(); }

    void quitsWhereThePickerHasTheKeyboard_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("quits");
        QTest::newRow("user's application") << "target" << QStringList{"ctrl+q"} << false;
        QTest::newRow("panel after a click") << "panel" << QStringList{"ctrl+q"} << true;
        QTest::newRow("menu open") << "menu" << QStringList{"ctrl+q"} << true;
        // The arrows and Return work the menu, not the grid: Down selects Quit.
        QTest::newRow("menu chosen by keys") << "menu" << QStringList{"Down", "Return"} << true;
        QTest::newRow("alert") << "alert" << QStringList{"ctrl+q"} << true;
    }

    void quitsWhereThePickerHasTheKeyboard() {
        QFETCH(QString, place);
        QFETCH(QStringList, keys);
        QFETCH(bool, quits);
        QVERIFY(prepare(place));
        QVERIFY(Xdotool::key(keys));
        if (!quits) {
            QTest::qWait(1000);
            QVERIFY(session->app().isRunning());
            QVERIFY(session->panel().isShown());
            return;
        }
        QVERIFY(session->app().waitForExit(5000));
        QCOMPARE(session->app().exitStatus(), QProcess::NormalExit);
        QCOMPARE(session->app().exitCode(), 0);
    }

    // Escape closes the open menu and leaves the panel as it was.
    void escapeClosesTheMenuOnly() {
        QVERIFY(prepare(QStringLiteral("menu")));
        QVERIFY(Xdotool::key({QStringLiteral("Escape")}));
        QVERIFY(QTest::qWaitFor([] { return visibleWindowsOfThePicker() == 1; }, 5000));
        QTest::qWait(300);
        QVERIFY(session->panel().isShown());
        QVERIFY(session->app().isRunning());
    }
};

MQ_TEST_MAIN(TestQuitKey)
#include "tst_QuitKey.moc"
