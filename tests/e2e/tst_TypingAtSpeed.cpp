// The picker over the default catalogue, typed into as fast as people type (10 ms between keys):
// Return right after a query types that query's first result, the same one at every launch, and
// results replace a scrolled grid from their first row.
#include "support/PickerSession.h"

#include "DefaultCatalogue.h"
#include "TestEnvironment.h"
#include "x11/support/WindowProbe.h"
#include "x11/support/Xdotool.h"

#include "Search/SearchManager.h"

#include <QApplication>
#include <QtTest>

namespace {

constexpr int kKeyGapMs = 10;
constexpr int kLaunches = 3;

// The keys that type `text`, as xdotool names them, then `after`.
QStringList keysOf(const QString& text, const QStringList& after = {}) {
    QStringList keys;
    for (const QChar character : text)
        keys.append(character == QLatin1Char(' ') ? QStringLiteral("space") : QString(character));
    return keys + after;
}

bool typeQuickly(const QString& text, const QStringList& after = {}) {
    return Xdotool::key(keysOf(text, after), kKeyGapMs);
}

// What the search ranks first: the emoji that Return should type.
QString firstResult(const QString& query) {
    const SearchManager manager(DefaultCatalogue::manifest(), std::nullopt, 0,
                                DefaultCatalogue::popularity());
    const QList<Emoji> results = manager.search(query);
    return results.isEmpty() ? QString() : results.first().character;
}

// The grid at its top: a header in plain text, where a scrolled grid would show emoji, over a
// section longer than the grid, every item of it drawn.
bool showsAFullSectionFromTheTop(const PanelPicture& picture) {
    const QRect header = PanelLayout({1}).header(0);
    return picture.showsSections({PanelLayout::itemsPerRow() * 7}) &&
           picture.drawnPixels(header) > 0 && picture.colourfulPixels(header) == 0;
}

// The first section's header and first row.
QRect topOfTheGrid() {
    const PanelLayout layout({1});
    return layout.header(0).united(layout.firstRow(0));
}

} // namespace

class TestTypingAtSpeed : public QObject {
    Q_OBJECT
private slots:
    void init() {
        session = std::make_unique<PickerSession>(DefaultCatalogue::directory());
        QVERIFY(session->launch());
    }
    void cleanup() { session.reset(); }

    void returnRightAfterTheQueryTypesItsFirstResult_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("name") << "cat";
        QTest::newRow("two words") << "thumbs up";
        QTest::newRow("keyword of many") << "heart";
        QTest::newRow("typo") << "pizzq";
    }

    void returnRightAfterTheQueryTypesItsFirstResult() {
        QFETCH(QString, query);
        const QString expected = firstResult(query);
        QVERIFY(!expected.isEmpty());
        QVERIFY(session->showPanelOverNewTarget());
        const qsizetype since = session->printedSoFar();
        QVERIFY(typeQuickly(query, {QStringLiteral("Return")}));
        QVERIFY(session->panel().waitUntilHidden());
        QCOMPARE(session->typedIntoTarget(since), std::optional(expected));
    }

    void theSameQueryTypesTheSameEmojiAtEveryLaunch() {
        const QString query = QStringLiteral("heart");
        QStringList typed;
        for (int launch = 0; launch < kLaunches; ++launch) {
            if (launch > 0)
                QVERIFY(session->relaunch());
            QVERIFY(session->showPanelOverNewTarget());
            const qsizetype since = session->printedSoFar();
            QVERIFY(typeQuickly(query, {QStringLiteral("Return")}));
            QVERIFY(session->panel().waitUntilHidden());
            typed.append(session->typedIntoTarget(since).value_or(QString()));
        }
        QCOMPARE(typed, QStringList(kLaunches, firstResult(query)));
    }

    // Scrolled with the wheel, or still scrolling towards a tab clicked just before typing.
    void resultsReplaceAScrolledGridFromTheirFirstRow_data() {
        QTest::addColumn<bool>("byTab");
        QTest::newRow("wheel") << false;
        QTest::newRow("late tab") << true;
    }

    void resultsReplaceAScrolledGridFromTheirFirstRow() {
        QFETCH(bool, byTab);
        // "face" has more results than the grid shows at once.
        const QString query = QStringLiteral("face");
        const QRect top = topOfTheGrid();
        QVERIFY(session->showPanelOverNewTarget());
        const std::optional<PanelPicture> browsing =
            session->waitForPanel("browsing", showsAFullSectionFromTheTop);
        QVERIFY(browsing);
        QVERIFY(typeQuickly(query));
        const std::optional<PanelPicture> unscrolled =
            session->waitForPanel("unscrolled", [&](const PanelPicture& picture) {
                return showsAFullSectionFromTheTop(picture) &&
                       !picture.shows(top, browsing->part(top));
            });
        QVERIFY(unscrolled);
        QVERIFY(Xdotool::key({QStringLiteral("Escape")}));
        QVERIFY(session->panel().waitUntilHidden());

        QVERIFY(session->showPanelOverNewTarget());
        const QRect grid = PanelLayout::grid();
        if (byTab) {
            // The last tab, the flags at the far end of the catalogue.
            QVERIFY(session->panel().click({grid.right() - 12, grid.bottom() + 18}));
        } else {
            QVERIFY(WindowProbe::moveMouse(session->panel().onScreen(grid.center())));
            for (int step = 0; step < 10; ++step)
                QVERIFY(Xdotool::click(5));
            QVERIFY(session->waitForPanel("scrolled", [&](const PanelPicture& picture) {
                return !showsAFullSectionFromTheTop(picture);
            }));
            // Away from the tiles again, so that no hover or tool tip differs.
            QVERIFY(WindowProbe::moveMouse(PickerSession::restingPointer));
        }
        QVERIFY(typeQuickly(query));
        QVERIFY(session->waitForPanel("after-scrolling", [&](const PanelPicture& picture) {
            return picture.shows(top, unscrolled->part(top));
        }));
    }

private:
    std::unique_ptr<PickerSession> session;
};

MQ_TEST_MAIN(TestTypingAtSpeed)
#include "tst_TypingAtSpeed.moc"
