#include "support/FixtureCatalog.h"

#include "Views/EmojiCell.h"
#include "Views/SkinTonePopoverController.h"
#include "Views/SkinTonePreferences.h"

#include "Platform/UI/SystemColor.h"

#include "LogCapture.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QStyle>
#include <QTest>
#include <QToolTip>

#include <memory>
#include <optional>

namespace {

const QString nonNative = QStringLiteral("1fae9"); // newer than the colour emoji font here

// The cell in a window with room above it for the skin-tone popover.
struct HostedCell {
    explicit HostedCell(EmojiDataManager& dataManager)
        : cell(new EmojiCell(dataManager, &window)) {
        window.resize(320, 200);
        cell->setGeometry(100, 120, EmojiCell::cellSize, EmojiCell::cellSize);
        window.show();
    }

    QWidget window;
    EmojiCell* cell;
};

void enter(QWidget* widget) {
    const QPointF centre = QRectF(widget->rect()).center();
    QEnterEvent event(centre, centre, widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

bool sameImage(const QImage& a, const QImage& b) {
    return !a.isNull() && a.convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                              b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage fixtureImage(const QString& codepoint) {
    return QImage(FixtureCatalog::imagePath(codepoint));
}

} // namespace

class TestEmojiCell : public QObject {
    Q_OBJECT

    std::unique_ptr<FixtureCatalog> catalog;
    std::optional<LogCapture> logged;

private slots:
    void init() {
        catalog = std::make_unique<FixtureCatalog>();
        QVERIFY(catalog->load());
        SkinTonePreferences::shared().setPreferredSkinTone(SkinTone::defaultTone);
        logged.emplace();
    }

    void cleanup() {
        logged.reset();
        SkinTonePopoverController::shared().dismiss();
        catalog.reset();
    }

    void nativeEmojiIsTextInThePreferredTone_data() {
        QTest::addColumn<QString>("codepoint");
        QTest::addColumn<SkinTone>("preferred");
        QTest::addColumn<QString>("shown");

        QTest::newRow("no tone preferred") << "1f44b" << SkinTone(SkinTone::defaultTone) << "👋";
        QTest::newRow("toned from the code point")
            << "1f44b" << SkinTone(SkinTone::light) << "👋🏻";
        // The character holds a variation selector; the code point, which the tone goes on, does
        // not.
        QTest::newRow("toned from the code point alone")
            << "270c" << SkinTone(SkinTone::dark) << "✌🏿";
        QTest::newRow("takes no tones") << "1f600" << SkinTone(SkinTone::dark) << "😀";
    }

    void nativeEmojiIsTextInThePreferredTone() {
        QFETCH(QString, codepoint);
        QFETCH(SkinTone, preferred);
        QFETCH(QString, shown);
        SkinTonePreferences::shared().setPreferredSkinTone(preferred);
        const Emoji emoji = catalog->emoji(codepoint);
        EmojiCell cell(catalog->dataManager());

        cell.configure(emoji);

        QCOMPARE(cell.labelText(), shown);
        QVERIFY(!cell.isLabelHidden());
        QVERIFY(cell.isImageViewHidden());
        QVERIFY(cell.image().isNull());
        QCOMPARE(cell.accessibleName(), shown);
        // The keyboard navigation finds the emoji by its untoned character.
        QCOMPARE(cell.objectName(), emoji.character);
    }

    void nonNativeEmojiShowsTheCachedImageAtOnce() {
        catalog->cacheImage(nonNative);
        EmojiCell cell(catalog->dataManager());

        cell.configure(catalog->emoji(nonNative));

        QVERIFY(cell.isLabelHidden());
        QVERIFY(cell.labelText().isEmpty());
        QVERIFY(!cell.isImageViewHidden());
        QVERIFY(sameImage(cell.image(), fixtureImage(nonNative)));
        QCOMPARE(catalog->server().requestCount(FixtureCatalog::imageRoute(nonNative)), 0);
    }

    void nonNativeEmojiIsDownloadedBehindAPlaceholder() {
        EmojiCell cell(catalog->dataManager());

        cell.configure(catalog->emoji(nonNative));

        QVERIFY(sameImage(cell.image(), EmojiCell::createPlaceholderImage()));
        QTRY_VERIFY(sameImage(cell.image(), fixtureImage(nonNative)));
        QCOMPARE(catalog->server().requestCount(FixtureCatalog::imageRoute(nonNative)), 1);
        QVERIFY(QFile::exists(catalog->cachedImagePath(nonNative)));
        QVERIFY(logged->lines().isEmpty());
    }

    void aLateDownloadNeverReachesACellThatMovedOn_data() {
        QTest::addColumn<bool>("reused");
        QTest::newRow("reused") << true;
        QTest::newRow("configured with another emoji") << false;
    }

    void aLateDownloadNeverReachesACellThatMovedOn() {
        QFETCH(bool, reused);
        const ScriptedResponse slow =
            FixtureCatalog::response(200, FixtureCatalog::imageBytes(nonNative), 300);
        catalog->server().route(FixtureCatalog::imageRoute(nonNative), slow);
        EmojiCell cell(catalog->dataManager());
        cell.configure(catalog->emoji(nonNative));
        QTRY_COMPARE(catalog->server().requestCount(FixtureCatalog::imageRoute(nonNative)), 1);

        if (reused)
            cell.prepareForReuse();
        else
            cell.configure(catalog->emoji(QStringLiteral("1f600")));

        // The download lands in the cache all the same, but not in the cell.
        QTRY_VERIFY(QFile::exists(catalog->cachedImagePath(nonNative)));
        QTest::qWait(50);
        QVERIFY(cell.image().isNull());
        QVERIFY(cell.isImageViewHidden());
        QCOMPARE(cell.labelText(), reused ? QString() : QStringLiteral("😀"));
        QVERIFY(logged->lines().isEmpty());
    }

    void aFailedDownloadShowsTheFailurePlaceholderAndLogsIt() {
        catalog->server().route(FixtureCatalog::imageRoute(nonNative),
                                FixtureCatalog::response(404, "not found"));
        EmojiCell cell(catalog->dataManager());

        cell.configure(catalog->emoji(nonNative));

        QTRY_VERIFY(sameImage(cell.image(), EmojiCell::createFailurePlaceholderImage()));
        const QString url =
            catalog->server().baseUrl().toString() + QStringLiteral("/emojis/1fae9.png");
        QCOMPARE(logged->lines(), QStringList({
                                      QStringLiteral("[EmojiCell] Failed to load image:"),
                                      QStringLiteral("  - Codepoint: 1fae9"),
                                      QStringLiteral("  - Filename: 1fae9.png"),
                                      QStringLiteral("  - URL: ") + url,
                                      QStringLiteral("  - Error: HTTP error: status code 404"),
                                  }));
        QVERIFY(!QFile::exists(catalog->cachedImagePath(nonNative)));
    }

    void aFailureForAnEmojiNoLongerShownIsLoggedOnly() {
        const ScriptedResponse failing = FixtureCatalog::response(500, "broken", 200);
        catalog->server().route(FixtureCatalog::imageRoute(nonNative), failing);
        EmojiCell cell(catalog->dataManager());
        cell.configure(catalog->emoji(nonNative));
        QTRY_COMPARE(catalog->server().requestCount(FixtureCatalog::imageRoute(nonNative)), 1);

        // Reconfiguring with the same emoji starts a new download; only that one reports.
        cell.configure(catalog->emoji(nonNative));

        QTRY_COMPARE(logged->lines().size(), 5);
        QTest::qWait(300);
        QCOMPARE(logged->lines().size(), 5);
        QVERIFY(sameImage(cell.image(), EmojiCell::createFailurePlaceholderImage()));
    }

    void backgroundFollowsPointerPressAndSelection_data() {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<double>("alpha");

        QTest::newRow("idle") << false << QStringList() << 0.0;
        QTest::newRow("selected") << true << QStringList() << EmojiCell::selectedAlpha;
        QTest::newRow("hover") << false << QStringList{"enter"} << EmojiCell::hoverAlpha;
        QTest::newRow("hover wins over selection")
            << true << QStringList{"enter"} << EmojiCell::hoverAlpha;
        QTest::newRow("pressed") << false << QStringList{"enter", "press"}
                                 << EmojiCell::pressedAlpha;
        QTest::newRow("pressed and selected")
            << true << QStringList{"enter", "press"} << EmojiCell::pressedAlpha;
        QTest::newRow("released") << false << QStringList{"enter", "press", "release"}
                                  << EmojiCell::hoverAlpha;
        QTest::newRow("dragged out while pressed")
            << true << QStringList{"enter", "press", "drag out"} << EmojiCell::selectedAlpha;
        QTest::newRow("back in after dragging out")
            << false << QStringList{"enter", "press", "drag out", "drag in"}
            << EmojiCell::hoverAlpha;
        QTest::newRow("released outside after dragging out")
            << false << QStringList{"enter", "press", "drag out", "release outside"} << 0.0;
        QTest::newRow("left") << true << QStringList{"enter", "leave"} << EmojiCell::selectedAlpha;
    }

    void backgroundFollowsPointerPressAndSelection() {
        QFETCH(bool, selected);
        QFETCH(QStringList, steps);
        QFETCH(double, alpha);
        HostedCell hosted(catalog->dataManager());
        EmojiCell* cell = hosted.cell;
        cell->configure(catalog->emoji(QStringLiteral("1f600")));
        cell->setSelected(selected);
        const QPoint inside = cell->rect().center();
        const QPoint outside(cell->width() + 20, inside.y());

        for (const QString& step : steps) {
            if (step == "enter")
                enter(cell);
            else if (step == "leave")
                leave(cell);
            else if (step == "press")
                QTest::mousePress(cell, Qt::LeftButton, {}, inside);
            else if (step == "release")
                QTest::mouseRelease(cell, Qt::LeftButton, {}, inside);
            else if (step == "release outside")
                QTest::mouseRelease(cell, Qt::LeftButton, {}, outside);
            else if (step == "drag out")
                QTest::mouseMove(cell, outside);
            else if (step == "drag in")
                QTest::mouseMove(cell, inside);
        }

        const QColor expected = alpha > 0 ? SystemColor::accent(alpha) : QColor(Qt::transparent);
        QCOMPARE(cell->backgroundColor(), expected);
    }

    void reuseClearsEverything() {
        HostedCell hosted(catalog->dataManager());
        EmojiCell* cell = hosted.cell;
        cell->configure(catalog->emoji(QStringLiteral("1f44b")));
        cell->setSelected(true);
        enter(cell);

        cell->prepareForReuse();

        QVERIFY(!cell->emoji());
        QVERIFY(cell->labelText().isEmpty());
        QVERIFY(!cell->isLabelHidden());
        QVERIFY(cell->isImageViewHidden());
        QVERIFY(!cell->isSelected());
        QCOMPARE(cell->backgroundColor(), QColor(Qt::transparent));
        QVERIFY(cell->accessibleName().isEmpty());
        QVERIFY(cell->objectName().isEmpty());
        QVERIFY(cell->toolTip().isEmpty());
        // The pointer flags went too: a press now would not show as pressed under it.
        QTest::mousePress(cell, Qt::LeftButton, {}, cell->rect().center());
        QCOMPARE(cell->backgroundColor(), QColor(Qt::transparent));
        QTest::mouseRelease(cell, Qt::LeftButton, {}, cell->rect().center());
    }

    // Hovered, or selected from the keyboard, the tile names its emoji after the usual delay.
    void theEmojiNameShowsAsAToolTip() {
        HostedCell hosted(catalog->dataManager());
        EmojiCell* cell = hosted.cell;
        cell->configure(catalog->emoji(QStringLiteral("1f44b")));
        const QString name = QStringLiteral("waving hand");
        QCOMPARE(cell->toolTip(), name);

        QHelpEvent hover(QEvent::ToolTip, cell->rect().center(),
                         cell->mapToGlobal(cell->rect().center()));
        QApplication::sendEvent(cell, &hover);
        QTRY_VERIFY(QToolTip::isVisible() && QToolTip::text() == name);
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());

        cell->setSelected(true);
        QVERIFY(!QToolTip::isVisible());
        QTest::qWait(cell->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay) / 2);
        QVERIFY(!QToolTip::isVisible());
        QTRY_VERIFY(QToolTip::isVisible() && QToolTip::text() == name);
        cell->setSelected(false);
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void theNameIsInTheUserLanguageWhereTranslated() {
        const QString german = QStringLiteral("/locales/de.json");
        QFile translations(QStringLiteral(MQ_FIXTURES_DIR "/catalog-small") + german);
        QVERIFY(translations.open(QIODevice::ReadOnly));
        catalog->server().route(german, {200, translations.readAll()});
        std::optional<bool> found;
        catalog->dataManager().fetchLocale({QStringLiteral("de")},
                                           [&found](bool result) { found = result; });
        QTRY_VERIFY(found.has_value());
        QVERIFY(*found);

        EmojiCell cell(catalog->dataManager());
        cell.configure(catalog->emoji(QStringLiteral("1f431")));
        QCOMPARE(cell.toolTip(), QStringLiteral("Katzengesicht"));
        // An emoji the translation does not know.
        Emoji untranslated = catalog->emoji(QStringLiteral("1f431"));
        untranslated.codepoint = QStringLiteral("1f431-0000");
        cell.configure(untranslated);
        QCOMPARE(cell.toolTip(), untranslated.name);
    }

    void skinToneSelectorOpensOnRightClickAndLongPress_data() {
        QTest::addColumn<QString>("codepoint");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("opens");

        QTest::newRow("right click") << "1f44b"
                                     << "right click" << true;
        QTest::newRow("right click, no tones") << "1f600"
                                               << "right click" << false;
        QTest::newRow("long press") << "1f44b"
                                    << "long press" << true;
        QTest::newRow("long press, no tones") << "1f600"
                                              << "long press" << false;
        QTest::newRow("short press") << "1f44b"
                                     << "short press" << false;
        QTest::newRow("long press within 5 points") << "1f44b"
                                                    << "hold moving 5" << true;
        QTest::newRow("long press moving 6 points") << "1f44b"
                                                    << "hold moving 6" << false;
    }

    void skinToneSelectorOpensOnRightClickAndLongPress() {
        QFETCH(QString, codepoint);
        QFETCH(QString, gesture);
        QFETCH(bool, opens);
        HostedCell hosted(catalog->dataManager());
        EmojiCell* cell = hosted.cell;
        cell->configure(catalog->emoji(codepoint));
        const QPoint centre = cell->rect().center();
        const int holdMs = int(EmojiCell::longPressDuration.count()) + 100;

        if (gesture == "right click") {
            QTest::mouseClick(cell, Qt::RightButton, {}, centre);
        } else {
            QTest::mousePress(cell, Qt::LeftButton, {}, centre);
            if (gesture.startsWith("hold moving"))
                QTest::mouseMove(cell, centre + QPoint(gesture.back().digitValue(), 0));
            QTest::qWait(gesture == "short press" ? holdMs / 2 : holdMs);
        }

        const Popover* popover = SkinTonePopoverController::shared().popover();
        QCOMPARE(popover && popover->isShown(), opens);
        if (opens) {
            // Above the cell, as near to it as the popover's gap allows.
            const QRect cellFrame = cell->geometry();
            QCOMPARE(popover->frame().bottom() + 1 + Popover::anchorGap, cellFrame.top());
        }
        QTest::mouseRelease(cell, Qt::LeftButton, {}, centre);
    }
};

MQ_TEST_MAIN(TestEmojiCell)
#include "tst_EmojiCell.moc"
