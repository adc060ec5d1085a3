// Escape, a click outside the panel and the hot key again each close the panel. Once it is
// hidden the picker no longer takes keys: they reach the user's application untouched, and the
// picker takes no notice of them.
#include "support/PickerSession.h"

#include "TestEnvironment.h"
#include "x11/support/WindowProbe.h"
#include "x11/support/Xdotool.h"

#include <QApplication>
#include <QtTest>

namespace {

enum class Closer { escape, clickOutside, hotkey };

const QString kTypedWhileHidden = QStringLiteral("left alone");

} // namespace

Q_DECLARE_METATYPE(Closer)

class TestDismissal : public QObject {
    Q_OBJECT
private slots:
    void init() {
        session = std::make_unique<PickerSession>();
        QVERIFY(session->launch());
        QVERIFY(session->showPanelOverNewTarget());
    }
    void cleanup() { session.reset(); }

    void closedPanelLeavesTheKeysToTheApplication_data() {
        QTest::addColumn<Closer>("closer");
        QTest::newRow("Escape") << Closer::escape;
        QTest::newRow("click outside") << Closer::clickOutside;
        QTest::newRow("hot key") << Closer::hotkey;
    }

    void closedPanelLeavesTheKeysToTheApplication() {
        QFETCH(Closer, closer);
        // While shown, the panel takes what is typed: the polar bear is found.
        QVERIFY(Xdotool::type(QStringLiteral("polar")));
        QVERIFY(session->waitForGrid("typed", {1}));
        QVERIFY(close(closer));
        QVERIFY(session->panel().waitUntilHidden());
        Screenshot::take("closed");
        QCOMPARE(WindowProbe::activeWindow(), session->targetWindow());

        const qsizetype since = session->printedSoFar();
        QVERIFY(Xdotool::type(kTypedWhileHidden));
        QVERIFY(Xdotool::key({QStringLiteral("Return")}));
        QCOMPARE(session->target().waitForOutput(), std::optional(kTypedWhileHidden));
        QCOMPARE(session->app().lines().mid(since), QStringList());
        QVERIFY(!session->panel().isShown());
    }

    void escapeWhileHiddenReachesTheApplication() {
        QVERIFY(close(Closer::hotkey));
        QVERIFY(session->panel().waitUntilHidden());
        // The dialog itself answers Escape: it is cancelled.
        QVERIFY(Xdotool::key({QStringLiteral("Escape")}));
        QCOMPARE(session->target().waitForOutput(), std::nullopt);
        QVERIFY(!session->target().isRunning());
    }

private:
    bool close(Closer closer) {
        switch (closer) {
        case Closer::escape:
            return Xdotool::key({QStringLiteral("Escape")});
        case Closer::clickOutside:
            return session->clickTarget();
        case Closer::hotkey:
            return session->pressHotkey();
        }
        return false;
    }

    std::unique_ptr<PickerSession> session;
};

MQ_TEST_MAIN(TestDismissal)
#include "tst_Dismissal.moc"
