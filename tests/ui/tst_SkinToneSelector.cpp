#include "Views/SkinToneButton.h"
#include "Views/SkinTonePopoverController.h"
#include "Views/SkinTonePreferences.h"
#include "Views/SkinToneSelectorView.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Input/VirtualKey.h"
#include "Platform/UI/SystemColor.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>

#include <optional>

namespace {

Emoji wavingHand() {
    Emoji emoji;
    emoji.codepoint = QStringLiteral("1f44b");
    emoji.character = QStringLiteral("👋");
    emoji.skinTones = true;
    return emoji;
}

Emoji thumbsUp() {
    Emoji emoji;
    emoji.codepoint = QStringLiteral("1f44d");
    emoji.character = QStringLiteral("👍️");
    emoji.skinTones = true;
    return emoji;
}

void enter(QWidget* widget) {
    const QPointF centre = QRectF(widget->rect()).center();
    QEnterEvent event(centre, centre, widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &event);
}

QColor colourFor(double alpha) {
    return alpha > 0 ? SystemColor::accent(alpha) : QColor(Qt::transparent);
}

struct Choice {
    SkinTone tone;
    Emoji emoji;
};

} // namespace

// The popover is shown in a window of its own, above a tile-sized anchor near the bottom.
class TestSkinToneSelector : public QObject {
    Q_OBJECT

    QWidget* window = nullptr;
    QWidget* anchor = nullptr;
    QWidget* elsewhere = nullptr;
    QList<Choice> choices;
    int toneChanges = 0;
    NotificationCenter::Token observer = 0;

    SkinTonePopoverController& controller() { return SkinTonePopoverController::shared(); }

    SkinToneButton* button(SkinTone tone) {
        for (SkinToneButton* candidate : controller().selectorView()->skinToneButtons())
            if (candidate->skinTone() == tone)
                return candidate;
        return nullptr;
    }

private slots:
    void init() {
        window = new QWidget;
        window->resize(320, 400);
        anchor = new QWidget(window);
        anchor->setGeometry(140, 300, 40, 40);
        elsewhere = new QWidget(window);
        elsewhere->setGeometry(0, 0, 40, 40);
        window->show();
        SkinTonePreferences::shared().setPreferredSkinTone(SkinTone::defaultTone);
        choices.clear();
        controller().onSkinToneSelected = [this](SkinTone tone, const Emoji& emoji) {
            choices.append({tone, emoji});
        };
        toneChanges = 0;
        observer = NotificationCenter::defaultCenter().addObserver(
            SkinTonePreferences::preferredSkinToneDidChangeNotification, this,
            [this](const Notification&) { ++toneChanges; });
    }

    void cleanup() {
        NotificationCenter::defaultCenter().removeObserver(observer);
        controller().dismiss();
        controller().onSkinToneSelected = nullptr;
        delete window;
    }

    void showsSixTonesAboveTheAnchor() {
        controller().show(thumbsUp(), anchor, Popover::Edge::Top);

        const Popover* popover = controller().popover();
        QVERIFY(popover && popover->isShown());
        QCOMPARE(popover->frame().size(), QSize(252, 52));
        QCOMPARE(popover->frame().bottom() + 1 + Popover::anchorGap, anchor->geometry().top());
        const SkinToneSelectorView* selector = controller().selectorView();
        QCOMPARE(selector->objectName(), QStringLiteral("skinToneSelector"));
        QCOMPARE(selector->sizeHint(), QSize(252, 52));

        QStringList texts;
        QStringList identifiers;
        for (const SkinToneButton* each : selector->skinToneButtons()) {
            texts.append(each->text());
            identifiers.append(each->objectName());
            // The row lays the buttons out edge to edge at 36 points with 4 between them.
            QCOMPARE(each->geometry().size(), QSize(36, 36));
        }
        // Every face comes from the code point, so even the untoned one lacks the character's
        // variation selector.
        QCOMPARE(texts,
                 QStringList({"👍", "👍🏻", "👍🏼", "👍🏽", "👍🏾", "👍🏿"}));
        QCOMPARE(identifiers, QStringList({"skinToneButton_default", "skinToneButton_1f3fb",
                                           "skinToneButton_1f3fc", "skinToneButton_1f3fd",
                                           "skinToneButton_1f3fe", "skinToneButton_1f3ff"}));
        QCOMPARE(selector->skinToneButtons().at(1)->geometry().left() -
                     selector->skinToneButtons().at(0)->geometry().right() - 1,
                 4);
    }

    void appearancePriorities_data() {
        QTest::addColumn<SkinTone>("preferred");
        QTest::addColumn<SkinTone>("looked_at");
        QTest::addColumn<QString>("interaction");
        QTest::addColumn<double>("alpha");

        const SkinTone defaultTone = SkinTone::defaultTone;
        const SkinTone medium = SkinTone::medium;
        QTest::newRow("preferred tone highlighted") << defaultTone << defaultTone << "" << 0.2;
        QTest::newRow("others clear") << defaultTone << medium << "" << 0.0;
        QTest::newRow("preferred tone other than default") << medium << medium << "" << 0.2;
        QTest::newRow("hovering the preferred tone keeps it")
            << defaultTone << defaultTone << "hover" << 0.2;
        QTest::newRow("hovering another") << defaultTone << medium << "hover" << 0.15;
        QTest::newRow("pressing another") << defaultTone << medium << "press" << 0.3;
        QTest::newRow("pressing the preferred tone") << medium << medium << "press" << 0.3;
        QTest::newRow("dragging off a pressed one") << defaultTone << medium << "drag off" << 0.0;
    }

    void appearancePriorities() {
        QFETCH(SkinTone, preferred);
        QFETCH(SkinTone, looked_at);
        QFETCH(QString, interaction);
        QFETCH(double, alpha);
        SkinTonePreferences::shared().setPreferredSkinTone(preferred);
        controller().show(wavingHand(), anchor, Popover::Edge::Top);
        SkinToneButton* target = button(looked_at);
        const QPoint centre = target->rect().center();

        if (!interaction.isEmpty())
            enter(target);
        if (interaction == "press" || interaction == "drag off")
            QTest::mousePress(target, Qt::LeftButton, {}, centre);
        if (interaction == "drag off")
            QTest::mouseMove(target, centre + QPoint(0, 40));

        QCOMPARE(target->backgroundColor(), colourFor(alpha));
        QTest::mouseRelease(target, Qt::LeftButton, {}, centre + QPoint(0, 40));
    }

    void clickChoosesTheTone_data() {
        QTest::addColumn<SkinTone>("preferred");
        QTest::addColumn<SkinTone>("clicked");
        QTest::addColumn<int>("notifications");

        QTest::newRow("a new tone")
            << SkinTone(SkinTone::defaultTone) << SkinTone(SkinTone::dark) << 1;
        QTest::newRow("back to default")
            << SkinTone(SkinTone::light) << SkinTone(SkinTone::defaultTone) << 1;
        QTest::newRow("the tone already preferred")
            << SkinTone(SkinTone::medium) << SkinTone(SkinTone::medium) << 0;
    }

    void clickChoosesTheTone() {
        QFETCH(SkinTone, preferred);
        QFETCH(SkinTone, clicked);
        QFETCH(int, notifications);
        SkinTonePreferences::shared().setPreferredSkinTone(preferred);
        toneChanges = 0;
        controller().show(wavingHand(), anchor, Popover::Edge::Top);
        const QPointer<SkinToneSelectorView> selector = controller().selectorView();
        SkinToneButton* target = button(clicked);
        enter(target);

        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());

        QCOMPARE(SkinTonePreferences::shared().preferredSkinTone(), clicked);
        QCOMPARE(toneChanges, notifications);
        QCOMPARE(choices.size(), 1);
        QCOMPARE(choices.first().tone, clicked);
        // The emoji as offered, without a tone.
        QCOMPARE(choices.first().emoji.character, wavingHand().character);
        QVERIFY(!controller().popover());
        QVERIFY(!controller().selectorView());
        QTRY_VERIFY(!selector);
    }

    void buttonUpOutsideChoosesNothing() {
        controller().show(wavingHand(), anchor, Popover::Edge::Top);
        SkinToneButton* target = button(SkinTone::dark);
        const QPoint centre = target->rect().center();
        enter(target);

        QTest::mousePress(target, Qt::LeftButton, {}, centre);
        QTest::mouseMove(target, centre + QPoint(60, 0));
        QTest::mouseRelease(target, Qt::LeftButton, {}, centre + QPoint(60, 0));

        QVERIFY(choices.isEmpty());
        QCOMPARE(SkinTonePreferences::shared().preferredSkinTone(),
                 SkinTone(SkinTone::defaultTone));
        QVERIFY(controller().popover() && controller().popover()->isShown());
    }

    void clickElsewhereClosesWithoutChoosing() {
        controller().show(wavingHand(), anchor, Popover::Edge::Top);
        const QPointer<Popover> popover = controller().popover();

        QTest::mouseClick(elsewhere, Qt::LeftButton);

        QVERIFY(choices.isEmpty());
        QVERIFY(!controller().popover());
        QVERIFY(!controller().selectorView());
        QTRY_VERIFY(!popover);
    }

    void showingAgainReplacesThePopover() {
        controller().show(wavingHand(), anchor, Popover::Edge::Top);
        const QPointer<Popover> first = controller().popover();

        controller().show(thumbsUp(), anchor, Popover::Edge::Top);

        QVERIFY(controller().popover() != first);
        QVERIFY(!first || !first->isShown());
        QCOMPARE(controller().selectorView()->emoji()->codepoint, thumbsUp().codepoint);
        QTRY_VERIFY(!first);
    }

    void anEmojiWithoutTonesGetsNoSelector() {
        Emoji grinning = wavingHand();
        grinning.skinTones = false;

        controller().show(grinning, anchor, Popover::Edge::Top);

        QVERIFY(!controller().popover());
    }

    // Each person of a joiner sequence takes the tone. The tests' colour font draws none of the
    // toned people with bunny ears (Emoji 17.0), so they offer no choice at all.
    void offersOnlyTonesTheFontDraws_data() {
        QTest::addColumn<QString>("codepoint");
        QTest::addColumn<QStringList>("faces");
        QTest::newRow("technologist")
            << "1f9d1-200d-1f4bb"
            << QStringList({"🧑‍💻", "🧑🏻‍💻", "🧑🏼‍💻", "🧑🏽‍💻",
                            "🧑🏾‍💻", "🧑🏿‍💻"});
        QTest::newRow("people holding hands")
            << "1f9d1-200d-1f91d-200d-1f9d1"
            << QStringList({"🧑‍🤝‍🧑", "🧑🏻‍🤝‍🧑🏻",
                            "🧑🏼‍🤝‍🧑🏼", "🧑🏽‍🤝‍🧑🏽",
                            "🧑🏾‍🤝‍🧑🏾", "🧑🏿‍🤝‍🧑🏿"});
        QTest::newRow("people with bunny ears") << "1f46f" << QStringList();
    }

    void offersOnlyTonesTheFontDraws() {
        QFETCH(QString, codepoint);
        QFETCH(QStringList, faces);
        Emoji emoji;
        emoji.codepoint = codepoint;
        emoji.character = SkinTone::codepointToChar(codepoint).value();
        emoji.skinTones = true;

        controller().show(emoji, anchor, Popover::Edge::Top);

        QCOMPARE(controller().popover() != nullptr, !faces.isEmpty());
        if (faces.isEmpty())
            return;
        QStringList shown;
        for (const SkinToneButton* each : controller().selectorView()->skinToneButtons())
            if (each->isVisible())
                shown.append(each->text());
        QCOMPARE(shown, faces);
    }

    // While the selector is open the keyboard is its own: Left and Right move between the tones
    // it offers without wrapping around, Return and keypad Enter choose, Escape closes it and
    // chooses nothing, and Up and Down are kept from the grid behind it. Letters are not its.
    void keysActOnTheOpenSelector_data() {
        QTest::addColumn<SkinTone>("preferred");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<SkinTone>>("chosen");
        QTest::addColumn<bool>("stillOpen");
        const auto tones = [](std::initializer_list<SkinTone> list) {
            return QList<SkinTone>(list);
        };
        QTest::newRow("Return takes the preferred tone")
            << SkinTone(SkinTone::medium) << QList<int>{VirtualKey::Return}
            << tones({SkinTone::medium}) << false;
        QTest::newRow("two to the right")
            << SkinTone(SkinTone::defaultTone)
            << QList<int>{VirtualKey::RightArrow, VirtualKey::RightArrow, VirtualKey::Return}
            << tones({SkinTone::mediumLight}) << false;
        QTest::newRow("Left stops at the first, keypad Enter")
            << SkinTone(SkinTone::light)
            << QList<int>{VirtualKey::LeftArrow, VirtualKey::LeftArrow, VirtualKey::KeypadEnter}
            << tones({SkinTone::defaultTone}) << false;
        QTest::newRow("Right stops at the last")
            << SkinTone(SkinTone::mediumDark)
            << QList<int>{VirtualKey::RightArrow, VirtualKey::RightArrow, VirtualKey::Return}
            << tones({SkinTone::dark}) << false;
        QTest::newRow("Up and Down move nothing")
            << SkinTone(SkinTone::light)
            << QList<int>{VirtualKey::UpArrow, VirtualKey::DownArrow, VirtualKey::Return}
            << tones({SkinTone::light}) << false;
        QTest::newRow("Escape closes, choosing nothing")
            << SkinTone(SkinTone::defaultTone)
            << QList<int>{VirtualKey::RightArrow, VirtualKey::Escape} << tones({}) << false;
    }

    void keysActOnTheOpenSelector() {
        QFETCH(SkinTone, preferred);
        QFETCH(QList<int>, keys);
        QFETCH(QList<SkinTone>, chosen);
        QFETCH(bool, stillOpen);
        SkinTonePreferences::shared().setPreferredSkinTone(preferred);
        controller().show(wavingHand(), anchor, Popover::Edge::Top);
        QCOMPARE(controller().selectorView()->keyboardTone(), std::optional(preferred));

        for (const int key : keys)
            QVERIFY(controller().handleKey(static_cast<quint16>(key)));

        QList<SkinTone> made;
        for (const Choice& choice : choices)
            made.append(choice.tone);
        QCOMPARE(made, chosen);
        QCOMPARE(controller().popover() != nullptr, stillOpen);
        // With the selector gone, every key is the panel's again.
        QVERIFY(!controller().handleKey(VirtualKey::Return));
    }

    // The focus ring shows where the keys are: on one tone at a time, the preferred one first.
    void keyboardFocusIsShownOnOneTone() {
        SkinTonePreferences::shared().setPreferredSkinTone(SkinTone::medium);
        controller().show(wavingHand(), anchor, Popover::Edge::Top);
        QVERIFY(controller().handleKey(VirtualKey::LeftArrow));
        QList<bool> ringed;
        for (const SkinToneButton* each : controller().selectorView()->skinToneButtons())
            ringed.append(each->hasKeyboardFocus());
        QCOMPARE(ringed, (QList<bool>{false, false, true, false, false, false}));
        // The preferred tone keeps its highlight while the focus is elsewhere.
        QVERIFY(button(SkinTone::medium)->isSelected());
        // A key the selector has no use for stays the panel's: typing goes to the search field.
        QVERIFY(!controller().handleKey(VirtualKey::A));
        QVERIFY(controller().popover());
    }

    void aSelectorWithoutAnEmojiChoosesNothing() {
        SkinToneSelectorView selector;
        selector.show();
        SkinToneButton* target = selector.skinToneButtons().last();
        enter(target);

        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());

        QCOMPARE(SkinTonePreferences::shared().preferredSkinTone(),
                 SkinTone(SkinTone::defaultTone));
        QVERIFY(!target->isSelected());
    }
};

MQ_TEST_MAIN(TestSkinToneSelector)
#include "tst_SkinToneSelector.moc"
