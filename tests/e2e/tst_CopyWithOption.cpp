// Alt+click (Option-click) copies an emoji instead of typing it: the clipboard holds it with the
// markers that keep clipboard managers from recording it, the panel closes with its search
// cleared, and the "Copied!" toast is still seen when the panel comes back at once.
#include "support/PickerSession.h"

#include "TestEnvironment.h"
#include "x11/support/ForeignClipboardOwner.h"
#include "x11/support/WindowProbe.h"
#include "x11/support/Xdotool.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>

namespace {

const QList<int> kCategories{7, 5, 4};
const QList<int> kGrinResults{3};
// The toast stays 0.8 s from the copy before it fades.
constexpr qint64 kToastShownMs = 800;
constexpr qint64 kToastGoneMs = 950;
// The toast, centred in the panel: "Copied!" with 12 and 6 of padding around it.
const QRect kToastCentre(160 - 24, 200 - 8, 48, 16);

} // namespace

class TestCopyWithOption : public QObject {
    Q_OBJECT
private slots:
    void init() {
        session = std::make_unique<PickerSession>();
        QVERIFY(session->launch());
        QVERIFY(session->showPanelOverNewTarget());
    }
    void cleanup() { session.reset(); }

    void optionClickCopiesConcealedAndClearsTheSearch() {
        QVERIFY(Xdotool::type(QStringLiteral("grin")));
        QVERIFY(session->waitForGrid("results", kGrinResults));
        const qsizetype since = session->printedSoFar();

        // The grinning face, second of the results.
        QVERIFY(session->panel().click(PanelLayout(kGrinResults).item(0, 1).center(), 1, "alt"));
        QVERIFY(session->panel().waitUntilHidden());

        QCOMPARE(ForeignClipboardOwner::readText(), std::optional(QByteArray("😀")));
        const QList<QByteArray> targets = ForeignClipboardOwner::targets();
        QVERIFY2(targets.contains("org.nspasteboard.ConcealedType"), targets.join(' '));
        QVERIFY2(targets.contains("x-kde-passwordManagerHint"), targets.join(' '));
        QCOMPARE(session->storedPreference("recentEmojis").toStringList(), QStringList{"1f600"});
        QCOMPARE(WindowProbe::activeWindow(), session->targetWindow());

        // Shown again: no query, the catalogue with the copied emoji as recent.
        QVERIFY(session->showPanel());
        QVERIFY(session->waitForGrid("cleared", QList<int>{1} + kCategories));
        QVERIFY(Xdotool::key({QStringLiteral("Escape")}));
        QVERIFY(session->panel().waitUntilHidden());

        // Copied, not typed: the dialog's entry stayed empty.
        QVERIFY(Xdotool::key({QStringLiteral("Return")}));
        QCOMPARE(session->target().waitForOutput(), std::optional(QString()));
        const QStringList printed = session->app().lines().mid(since);
        QVERIFY2(!printed.join('\n').contains("TypeManager: performTyping"),
                 qPrintable(printed.join('\n')));
    }

    void toastIsStillSeenWhenThePanelComesBackAtOnce() {
        QVERIFY(session->waitForGrid("browsing", kCategories));
        QElapsedTimer sinceCopy;
        QVERIFY(session->panel().click(PanelLayout(kCategories).item(0, 0).center(), 1, "alt"));
        sinceCopy.start();
        QVERIFY(session->panel().waitUntilHidden());
        QVERIFY(session->showPanel());

        const std::optional<PanelPicture> withToast = session->waitForPanel("toast", showsToast);
        const qint64 seenAfterMs = sinceCopy.elapsed();
        QVERIFY(withToast);
        QVERIFY2(seenAfterMs < kToastShownMs, qPrintable(QString::number(seenAfterMs)));
        qInfo("toast seen %lld ms after the copy", seenAfterMs);

        // Gone once its time is over.
        QTest::qWait(int(std::max<qint64>(0, kToastGoneMs - sinceCopy.elapsed())));
        QVERIFY(session->waitForPanel(
            "toast-gone", [](const PanelPicture& picture) { return !showsToast(picture); }));
    }

private:
    // Dark grey covers the middle of the panel, where emoji and grey text show little of it.
    static bool showsToast(const PanelPicture& picture) {
        return picture.darkPixels(kToastCentre) >= kToastCentre.width() * kToastCentre.height() / 2;
    }

    std::unique_ptr<PickerSession> session;
};

MQ_TEST_MAIN(TestCopyWithOption)
#include "tst_CopyWithOption.moc"
