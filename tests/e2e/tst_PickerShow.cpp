// The hot key summons the panel under the pointer while the user's application keeps the focus;
// the grid shows the catalogue in colour, with the emoji chosen last in a Recent section first.
#include "support/PickerSession.h"

#include "TestEnvironment.h"
#include "x11/support/WindowProbe.h"

#include <QApplication>
#include <QtTest>

namespace {

// The test catalogue's categories: Smileys & Emotion, People & Body, Animals & Nature.
const QList<int> kCategories{7, 5, 4};
// Strong colour covers about a quarter of a row of seven colour emoji and none of a grey one.
constexpr int kColourfulRow = 400;

} // namespace

class TestPickerShow : public QObject {
    Q_OBJECT
private slots:
    void init() {
        session = std::make_unique<PickerSession>();
        QVERIFY(session->launch());
        QVERIFY(session->openTarget());
    }
    void cleanup() { session.reset(); }

    void hotkeyShowsThePanelUnderThePointer() {
        QVERIFY(!session->panel().isShown());
        QVERIFY(session->showPanel());

        // Centred under the pointer, its top edge 10 below it.
        const QPoint pointer = PickerSession::restingPointer;
        QCOMPARE(session->panel().geometry(), QRect(pointer.x() - 160, pointer.y() + 10, 320, 400));
        QVERIFY(session->panel().isOverrideRedirect());
        // The dialog stays the active window and keeps the keyboard.
        QCOMPARE(WindowProbe::activeWindow(), session->targetWindow());
        QCOMPARE(WindowProbe::focusedWindow(), session->targetWindow());
    }

    void gridShowsTheCategoriesInColour() {
        QVERIFY(session->showPanel());
        const std::optional<PanelPicture> picture = session->waitForGrid("categories", kCategories);
        QVERIFY(picture);
        const PanelLayout layout(kCategories);
        for (int section = 0; section < kCategories.size(); ++section) {
            QVERIFY2(picture->colourfulPixels(layout.firstRow(section)) >= kColourfulRow,
                     qPrintable(QString::number(section)));
            // Headers are grey text.
            QCOMPARE(picture->colourfulPixels(layout.header(section)), 0);
        }
    }

    void chosenEmojiLeadsInARecentSection() {
        QVERIFY(session->showPanel());
        QVERIFY(session->waitForGrid("before", kCategories));
        // A plain click on the grimacing face types it.
        const qsizetype since = session->printedSoFar();
        QVERIFY(session->panel().click(PanelLayout(kCategories).item(0, 4).center()));
        QCOMPARE(session->typedIntoTarget(since), std::optional(QStringLiteral("😬")));

        QVERIFY(session->showPanelOverNewTarget());
        const QList<int> withRecent = QList<int>{1} + kCategories;
        const std::optional<PanelPicture> picture = session->waitForGrid("recent", withRecent);
        QVERIFY(picture);
        // The one recent emoji is drawn as the same emoji is in its category.
        const PanelLayout layout(withRecent);
        QVERIFY(picture->shows(layout.item(0, 0), picture->part(layout.item(1, 4))));
        QCOMPARE(WindowProbe::activeWindow(), session->targetWindow());
    }

private:
    std::unique_ptr<PickerSession> session;
};

MQ_TEST_MAIN(TestPickerShow)
#include "tst_PickerShow.moc"
