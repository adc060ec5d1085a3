// What a restart keeps: the recent emoji and the preferred skin tone, stored in the settings; and
// the catalogue, cached on disk, which fills the grid when the data service is gone.
#include "support/PickerSession.h"

#include "TestEnvironment.h"
#include "x11/support/Xdotool.h"

#include <QApplication>
#include <QFile>
#include <QtTest>

namespace {

const QList<int> kCategories{7, 5, 4};
const QList<int> kWithRecent{1, 7, 5, 4};
constexpr int kMediumLightTone = 2;
// The face with bags under its eyes, which the colour font cannot draw: shown from its image.
const QString kImageOnlyEmoji = QStringLiteral("/emojis/1fae9.png");
// A yellow face covers a good third of its item.
constexpr int kColourfulItem = 300;
const QRect kGrid = PanelLayout::grid();

} // namespace

class TestRestart : public QObject {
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

    void recentsAndToneSurvive() {
        const QRect hand = PanelLayout(kCategories).item(1, 0);
        QVERIFY(session->panel().click(hand.center(), 3));
        QVERIFY(session->waitForToneSelector(hand, *browsing));
        const qsizetype since = session->printedSoFar();
        QVERIFY(session->panel().click(PanelLayout::toneButton(hand, kMediumLightTone).center()));
        QCOMPARE(session->typedIntoTarget(since), std::optional(QStringLiteral("👋🏼")));

        QVERIFY(session->relaunch());
        QVERIFY(session->showPanelOverNewTarget());
        const std::optional<PanelPicture> restarted =
            session->waitForGrid("restarted", kWithRecent);
        QVERIFY(restarted);
        // Recent holds the hand, drawn in the preferred tone as in its category.
        const PanelLayout layout(kWithRecent);
        QVERIFY(restarted->shows(layout.item(0, 0), restarted->part(layout.item(2, 0))));
        QVERIFY(!restarted->shows(layout.item(2, 0), browsing->part(hand)));
        // Return with nothing selected chooses the first emoji shown: the recent one, toned.
        const qsizetype later = session->printedSoFar();
        QVERIFY(Xdotool::key({QStringLiteral("Return")}));
        QCOMPARE(session->typedIntoTarget(later), std::optional(QStringLiteral("👋🏼")));
    }

    void catalogueComesFromTheCacheWithoutTheService() {
        const std::optional<PanelPicture> online =
            session->waitForPanel("online", showsImageOnlyEmoji);
        QVERIFY(online);
        const QImage grid = online->part(kGrid);
        const QString cache = session->app().cacheDirectory();
        QVERIFY(QFile::exists(cache + kImageOnlyEmoji));
        session->app().stop();
        session->service().stop();
        // Too old to be used while the service answers, so the service is asked first.
        QFile manifest(cache + QStringLiteral("/manifest.json"));
        QVERIFY(manifest.open(QIODevice::ReadWrite));
        QVERIFY(manifest.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                     QFileDevice::FileModificationTime));
        manifest.close();

        QVERIFY(session->relaunch());
        QVERIFY(
            !session->app()
                 .waitForLineStartingWith(QStringLiteral("Network error, using cached manifest: "))
                 .isEmpty());
        QVERIFY(session->showPanelOverNewTarget());
        // The same grid, the image of the emoji the font cannot draw included.
        QVERIFY(session->waitForPanel(
            "offline", [&](const PanelPicture& picture) { return picture.shows(kGrid, grid); }));

        QVERIFY(Xdotool::type(QStringLiteral("grin")));
        QVERIFY(session->waitForGrid("results", {3}));
        const qsizetype since = session->printedSoFar();
        QVERIFY(Xdotool::key({QStringLiteral("Return")}));
        QCOMPARE(session->typedIntoTarget(since), std::optional(QStringLiteral("😁")));
    }

private:
    // Drawn from its image once that has been downloaded: in colour, unlike its grey stand-in.
    static bool showsImageOnlyEmoji(const PanelPicture& picture) {
        return picture.showsSections(kCategories) &&
               picture.colourfulPixels(PanelLayout(kCategories).item(0, 5)) >= kColourfulItem;
    }

    std::unique_ptr<PickerSession> session;
    std::optional<PanelPicture> browsing;
};

MQ_TEST_MAIN(TestRestart)
#include "tst_Restart.moc"
