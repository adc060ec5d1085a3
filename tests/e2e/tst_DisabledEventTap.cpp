// With "--disable-event-tap" the panel never starts its key interception: every show says so,
// and the panel still works from the keyboard, through the keys its window receives.
#include "support/PickerSession.h"

#include "TestEnvironment.h"
#include "x11/support/WindowProbe.h"
#include "x11/support/Xdotool.h"

#include <QApplication>
#include <QtTest>

namespace {

const QString kSkipped =
    QStringLiteral("[Marblequill] Skipping the global key grab due to --disable-event-tap argument");
const QList<int> kGrinResults{3};

} // namespace

class TestDisabledEventTap : public QObject {
    Q_OBJECT
private slots:
    void init() {
        session = std::make_unique<PickerSession>();
        QVERIFY(session->launch({QStringLiteral("--disable-event-tap")}));
        QVERIFY(session->openTarget());
    }
    void cleanup() { session.reset(); }

    void everyShowSaysInterceptionIsSkipped() {
        QVERIFY(!session->app().lines().contains(kSkipped));
        for (int show = 1; show <= 3; ++show) {
            QVERIFY(session->showPanel());
            QTRY_COMPARE(session->app().lines().count(kSkipped), show);
            QVERIFY(Xdotool::key({QStringLiteral("Escape")}));
            QVERIFY(session->panel().waitUntilHidden());
            // The panel had the keyboard; the dialog has it back.
            QTRY_COMPARE(WindowProbe::focusedWindow(), session->targetWindow());
        }
    }

    void keyboardStillSearchesAndTypes() {
        QVERIFY(session->showPanel());
        QVERIFY(Xdotool::type(QStringLiteral("grin")));
        QVERIFY(session->waitForGrid("results", kGrinResults));
        const qsizetype since = session->printedSoFar();
        QVERIFY(Xdotool::key({QStringLiteral("Return")}));
        QVERIFY(session->panel().waitUntilHidden());
        QCOMPARE(session->typedIntoTarget(since), std::optional(QStringLiteral("😁")));

        QVERIFY(session->showPanelOverNewTarget());
        QVERIFY(Xdotool::type(QStringLiteral("grin")));
        QVERIFY(session->waitForGrid("results-again", kGrinResults));
        const qsizetype later = session->printedSoFar();
        QVERIFY(Xdotool::key(
            {QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Return")}));
        QCOMPARE(session->typedIntoTarget(later), std::optional(QStringLiteral("😀")));
    }

private:
    std::unique_ptr<PickerSession> session;
};

MQ_TEST_MAIN(TestDisabledEventTap)
#include "tst_DisabledEventTap.moc"
