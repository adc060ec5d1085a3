// A right click, or Alt+Return (Option-Return) on the selected emoji, opens the skin-tone
// selector for an emoji that has tones; the tone chosen there is typed at once, becomes the
// preferred tone for later choices and is stored, while Recent keeps the untoned emoji.
#include "support/PickerSession.h"

#include "TestEnvironment.h"
#include "x11/support/Xdotool.h"

#include <QApplication>
#include <QtTest>

namespace {

const QList<int> kCategories{7, 5, 4};
const QList<int> kOneResult{1};
constexpr int kMediumLightTone = 2;
constexpr int kMediumTone = 3;
constexpr int kDarkTone = 5;
const QString kPreferredTone = QStringLiteral("Marblequill.preferredSkinTone");
const QString kRecents = QStringLiteral("recentEmojis");

} // namespace

class TestSkinToneChoice : public QObject {
    Q_OBJECT
private slots:
    void init() {
        session = std::make_unique<PickerSession>();
        QVERIFY(session->launch());
        QVERIFY(session->showPanelOverNewTarget());
        browsing = session->waitForGrid("browsing", kCategories);
        QVERIFY(browsing);
    }
    void cleanup() { session.reset(); }

    void rightClickOpensTheSelectorAndTheToneStays() {
        // The waving hand, first of People & Body.
        const QRect hand = PanelLayout(kCategories).item(1, 0);
        QVERIFY(session->panel().click(hand.center(), 3));
        QVERIFY(session->waitForToneSelector(hand, *browsing));

        const qsizetype since = session->printedSoFar();
        QVERIFY(session->panel().click(PanelLayout::toneButton(hand, kMediumTone).center()));
        QVERIFY(session->panel().waitUntilHidden());
        QCOMPARE(session->typedIntoTarget(since), std::optional(QStringLiteral("👋🏽")));
        QCOMPARE(session->storedPreference(kPreferredTone).toString(), QStringLiteral("1f3fd"));
        QCOMPARE(session->storedPreference(kRecents).toStringList(), QStringList{"1f44b"});

        // A later choice of another toneable emoji carries the tone.
        QVERIFY(session->showPanelOverNewTarget());
        QVERIFY(Xdotool::type(QStringLiteral("thumbs")));
        QVERIFY(session->waitForGrid("thumbs", kOneResult));
        const qsizetype later = session->printedSoFar();
        QVERIFY(Xdotool::key({QStringLiteral("Return")}));
        QCOMPARE(session->typedIntoTarget(later), std::optional(QStringLiteral("👍🏽")));
        QCOMPARE(session->storedPreference(kRecents).toStringList(),
                 (QStringList{"1f44d", "1f44b"}));
    }

    void optionReturnOpensTheSelectorForTheSelectedEmoji() {
        QVERIFY(openToneSelectorOnTheOnlyResult(QStringLiteral("victory")));
        const QRect victory = PanelLayout(kOneResult).item(0, 0);

        const qsizetype since = session->printedSoFar();
        QVERIFY(session->panel().click(PanelLayout::toneButton(victory, kDarkTone).center()));
        QVERIFY(session->panel().waitUntilHidden());
        // The toned victory hand drops the presentation selector of the plain one.
        QCOMPARE(session->typedIntoTarget(since), std::optional(QStringLiteral("✌🏿")));
        QCOMPARE(session->storedPreference(kPreferredTone).toString(), QStringLiteral("1f3ff"));
        QCOMPARE(session->storedPreference(kRecents).toStringList(), QStringList{"270c"});
    }

    // Every person of a joiner sequence takes the tone, before the joiner.
    void aJoinerSequenceIsTypedTonedAsUnicodeWritesIt() {
        QVERIFY(openToneSelectorOnTheOnlyResult(QStringLiteral("technologist")));
        const QRect technologist = PanelLayout(kOneResult).item(0, 0);

        const qsizetype since = session->printedSoFar();
        QVERIFY(session->panel().click(
            PanelLayout::toneButton(technologist, kMediumLightTone).center()));
        QVERIFY(session->panel().waitUntilHidden());
        QCOMPARE(session->typedIntoTarget(since),
                 std::optional(QStringLiteral("\U0001F9D1\U0001F3FC\u200D\U0001F4BB")));
        QCOMPARE(session->storedPreference(kRecents).toStringList(),
                 QStringList{"1f9d1-200d-1f4bb"});
    }

    // Once open, the selector has the keys the grid behind it would take: Escape closes it alone,
    // the arrows move between its tones and Return types the tone reached.
    void theKeyboardChoosesATone() {
        const std::optional<PanelPicture> result =
            openToneSelectorOnTheOnlyResult(QStringLiteral("technologist"));
        QVERIFY(result);
        const QRect technologist = PanelLayout(kOneResult).item(0, 0);
        QVERIFY(Xdotool::key({QStringLiteral("Right"), QStringLiteral("Escape")}));
        QVERIFY(session->waitForPanel("selector closed", [&](const PanelPicture& picture) {
            return !picture.showsToneSelectorOver(technologist, *result);
        }));
        QVERIFY(session->panel().isShown());

        QVERIFY(Xdotool::key({QStringLiteral("alt+Return")}));
        QVERIFY(session->waitForToneSelector(technologist, *result));
        const qsizetype since = session->printedSoFar();
        QVERIFY(
            Xdotool::key({QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Left"),
                          QStringLiteral("Right"), QStringLiteral("Return")}));
        QVERIFY(session->panel().waitUntilHidden());
        QCOMPARE(session->typedIntoTarget(since),
                 std::optional(QStringLiteral("\U0001F9D1\U0001F3FC\u200D\U0001F4BB")));
        QCOMPARE(session->storedPreference(kPreferredTone).toString(), QStringLiteral("1f3fc"));
    }

private:
    // Searches for `query`, selects its one result with Down and opens its tones with Alt+Return;
    // the grid as it was before the selector opened, none when something did not happen.
    std::optional<PanelPicture> openToneSelectorOnTheOnlyResult(const QString& query) {
        if (!Xdotool::type(query))
            return std::nullopt;
        std::optional<PanelPicture> result = session->waitForGrid(query, kOneResult);
        if (!result || !Xdotool::key({QStringLiteral("Down"), QStringLiteral("alt+Return")}) ||
            !session->waitForToneSelector(PanelLayout(kOneResult).item(0, 0), *result))
            return std::nullopt;
        return result;
    }

    std::unique_ptr<PickerSession> session;
    std::optional<PanelPicture> browsing;
};

MQ_TEST_MAIN(TestSkinToneChoice)
#include "tst_SkinToneChoice.moc"
