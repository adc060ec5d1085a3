// Typing a query into the shown panel ranks the catalogue; Return, or the arrows and Return,
// type the chosen result into the user's application, and its clipboard comes back as it was.
#include "support/PickerSession.h"

#include "TestEnvironment.h"
#include "x11/support/ForeignClipboardOwner.h"
#include "x11/support/WindowProbe.h"
#include "x11/support/Xdotool.h"

#include <QApplication>
#include <QtTest>

namespace {

const QList<int> kCategories{7, 5, 4};
// "grin": the beaming face by a keyword equal to it, then the grinning face by a name that
// begins with it, then the grimacing face by a keyword that begins with it.
const QList<int> kGrinResults{3};
const QByteArray kEarlierText = "the user's own copy";

} // namespace

class TestSearchAndType : public QObject {
    Q_OBJECT
private slots:
    void init() {
        session = std::make_unique<PickerSession>();
        QVERIFY(session->launch());
        QVERIFY(earlierCopy.take(QStringLiteral("UTF8_STRING"), kEarlierText));
        QVERIFY(session->showPanelOverNewTarget());
        browsing = session->waitForGrid("browsing", kCategories);
        QVERIFY(browsing);
    }
    void cleanup() { session.reset(); }

    void queryShowsTheRankedResults() {
        QVERIFY(Xdotool::type(QStringLiteral("grin")));
        const std::optional<PanelPicture> results = session->waitForGrid("results", kGrinResults);
        QVERIFY(results);
        const PanelLayout browse(kCategories);
        const PanelLayout search(kGrinResults);
        QVERIFY(results->shows(search.item(0, 0), browsing->part(browse.item(0, 1))));
        QVERIFY(results->shows(search.item(0, 1), browsing->part(browse.item(0, 0))));
        QVERIFY(results->shows(search.item(0, 2), browsing->part(browse.item(0, 4))));
        // Typed into the panel, not into the dialog, which keeps the focus.
        QCOMPARE(WindowProbe::focusedWindow(), session->targetWindow());
    }

    void returnTypesTheFirstResult() {
        QVERIFY(Xdotool::type(QStringLiteral("grin")));
        QVERIFY(session->waitForGrid("results", kGrinResults));
        const qsizetype since = session->printedSoFar();
        QVERIFY(Xdotool::key({QStringLiteral("Return")}));
        QVERIFY(session->panel().waitUntilHidden());
        verifyTypedAndClipboardBack(since, QStringLiteral("😁"));
    }

    void arrowsThenReturnTypeTheSecondResult() {
        QVERIFY(Xdotool::type(QStringLiteral("grin")));
        const std::optional<PanelPicture> results = session->waitForGrid("results", kGrinResults);
        QVERIFY(results);
        const qsizetype since = session->printedSoFar();
        QVERIFY(Xdotool::key({QStringLiteral("Down"), QStringLiteral("Right")}));
        // Down selects the first result, Right the second: only the second is highlighted.
        const PanelLayout search(kGrinResults);
        const QRect first = search.item(0, 0);
        const QRect second = search.item(0, 1);
        QVERIFY(session->waitForPanel("second-selected", [&](const PanelPicture& picture) {
            return picture.shows(first, results->part(first)) &&
                   !picture.shows(second, results->part(second));
        }));
        QVERIFY(Xdotool::key({QStringLiteral("Return")}));
        QVERIFY(session->panel().waitUntilHidden());
        verifyTypedAndClipboardBack(since, QStringLiteral("😀"));
    }

private:
    // The emoji reached the dialog, which has the keyboard again, and the clipboard, which held
    // it for the paste, holds the user's text again.
    void verifyTypedAndClipboardBack(qsizetype since, const QString& emoji) {
        QCOMPARE(WindowProbe::activeWindow(), session->targetWindow());
        QCOMPARE(session->typedIntoTarget(since), std::optional(emoji));
        QCOMPARE(ForeignClipboardOwner::readText(), std::optional(kEarlierText));
    }

    std::unique_ptr<PickerSession> session;
    ForeignClipboardOwner earlierCopy;
    std::optional<PanelPicture> browsing;
};

MQ_TEST_MAIN(TestSearchAndType)
#include "tst_SearchAndType.moc"
