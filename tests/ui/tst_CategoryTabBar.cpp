#include "TestEnvironment.h"

#include "Platform/UI/IconTheme.h"
#include "Platform/UI/SystemColor.h"
#include "Views/CategoryButton.h"
#include "Views/CategoryTabBar.h"
#include "Views/CategoryTabBarDelegate.h"

#include <QApplication>
#include <QIcon>
#include <QScrollArea>
#include <QScrollBar>

namespace {

struct RecordingDelegate : CategoryTabBarDelegate {
    QList<QString> selectedIds;
    void categoryTabBarDidSelectCategory(CategoryTabBar*, const EmojiCategory& category) override {
        selectedIds.append(category.id);
    }
};

EmojiCategory category(const QString& id, const QString& icon = QStringLiteral("1f600"),
                       std::optional<QString> symbol = std::nullopt,
                       std::optional<QString> fallback = std::nullopt) {
    return {id, id.toUpper(), icon, symbol, fallback, {}};
}

QList<EmojiCategory> categories(int count) {
    QList<EmojiCategory> list;
    for (int i = 0; i < count; ++i)
        list.append(category(QStringLiteral("c%1").arg(i)));
    return list;
}

QList<CategoryButton*> tabs(const CategoryTabBar& bar) {
    return bar.findChildren<CategoryButton*>();
}

CategoryButton* tab(const CategoryTabBar& bar, const QString& id) {
    for (CategoryButton* button : tabs(bar)) {
        if (button->categoryId() == id)
            return button;
    }
    return nullptr;
}

QList<QString> selectedIds(const CategoryTabBar& bar) {
    QList<QString> ids;
    for (const CategoryButton* button : tabs(bar)) {
        if (button->isSelectedState())
            ids.append(*button->categoryId());
    }
    return ids;
}

QRect visibleDocumentRect(const CategoryTabBar& bar) {
    const auto* scrollArea = bar.findChild<QScrollArea*>();
    return {scrollArea->horizontalScrollBar()->value(), 0, scrollArea->viewport()->width(),
            scrollArea->viewport()->height()};
}

// Colours as drawn: transitions interpolate in 8-bit channels.
QRgb drawn(const QColor& color) {
    return color.rgba();
}
QRgb accent(qreal alpha) {
    return drawn(SystemColor::accent(alpha));
}
QRgb background(const CategoryButton* button) {
    return drawn(button->backgroundColor());
}

constexpr int transitionBoundMs = 400;

} // namespace

class TestCategoryTabBar : public QObject {
    Q_OBJECT

    std::unique_ptr<CategoryTabBar> bar;
    QString themeName;
    QStringList themeSearchPaths;

    void showBar(const QList<EmojiCategory>& list) {
        bar = std::make_unique<CategoryTabBar>();
        bar->resize(320, CategoryTabBar::barHeight);
        bar->configure(list);
        // The pointer starts outside, so that hovering begins with the test's first move.
        QCursor::setPos(bar->mapToGlobal(QPoint(-100, -100)));
        bar->show();
        QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
    }

private slots:
    void initTestCase() {
        IconTheme::installFallback();
        themeName = QIcon::themeName();
        themeSearchPaths = QIcon::themeSearchPaths();
        QCOMPARE(themeName, QStringLiteral("Adwaita"));
    }

    void cleanup() {
        bar.reset();
        QIcon::setThemeName(themeName);
        QIcon::setThemeSearchPaths(themeSearchPaths);
    }

    void emojiCharacterConvertsIconCodePoints_data() {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("text");
        QTest::newRow("single") << "1f600" << QString::fromUcs4(U"\U0001F600");
        QTest::newRow("sequence") << "26bd-fe0f" << QString::fromUcs4(U"\u26BD\uFE0F");
        QTest::newRow("upper case") << "1F600" << QString::fromUcs4(U"\U0001F600");
        QTest::newRow("empty pieces dropped")
            << "-1f44b--1f3fb-" << QString::fromUcs4(U"\U0001F44B\U0001F3FB");
        QTest::newRow("non-hex piece skipped") << "xyz-1f600" << QString::fromUcs4(U"\U0001F600");
        QTest::newRow("surrogate skipped") << "d800-2764" << QString::fromUcs4(U"\u2764");
        QTest::newRow("beyond Unicode skipped") << "110000-2764" << QString::fromUcs4(U"\u2764");
        QTest::newRow("overflowing piece skipped") << "1000000002764" << QString();
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("nothing parses") << "g-zz" << QString();
        QTest::newRow("leading U+FEFF kept")
            << "feff-1f600" << QString(QChar(0xFEFF)) + QString::fromUcs4(U"\U0001F600");
    }
    void emojiCharacterConvertsIconCodePoints() {
        QFETCH(QString, icon);
        QFETCH(QString, text);
        QCOMPARE(CategoryTabBar::emojiCharacter(icon), text);
    }

    void tabShowsFirstDrawableSymbolElseIconEmoji_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<std::optional<QString>>("symbol");
        QTest::addColumn<std::optional<QString>>("fallback");
        QTest::addColumn<QString>("expectedSymbol");

        const std::optional<QString> none;
        const std::optional<QString> missing = QStringLiteral("face.smiling");
        const std::optional<QString> food = QStringLiteral("emoji-food-symbolic");
        const std::optional<QString> people = QStringLiteral("emoji-people-symbolic");
        QTest::newRow("symbol wins over fallback") << "Adwaita" << food << people << *food;
        QTest::newRow("missing symbol, fallback") << "Adwaita" << missing << people << *people;
        QTest::newRow("missing symbol, no fallback") << "Adwaita" << missing << none << "";
        QTest::newRow("empty symbol never tried")
            << "Adwaita" << std::optional<QString>(QString()) << people << "";
        QTest::newRow("no symbol") << "Adwaita" << none << people << "";
        QTest::newRow("no icon theme") << "NoSuchTheme" << food << people << "";
    }
    void tabShowsFirstDrawableSymbolElseIconEmoji() {
        QFETCH(QString, theme);
        QFETCH(std::optional<QString>, symbol);
        QFETCH(std::optional<QString>, fallback);
        QFETCH(QString, expectedSymbol);
        QIcon::setThemeName(theme);
        if (theme != themeName)
            QIcon::setThemeSearchPaths({});

        showBar({category(QStringLiteral("smileys"), QStringLiteral("1f600"), symbol, fallback)});

        const CategoryButton* button = tab(*bar, QStringLiteral("smileys"));
        QVERIFY(button);
        QCOMPARE(button->symbolName(), expectedSymbol);
        QCOMPARE(button->text(),
                 expectedSymbol.isEmpty() ? QString::fromUcs4(U"\U0001F600") : QString());
        QCOMPARE(button->toolTip(), QStringLiteral("SMILEYS"));
        QCOMPARE(button->accessibleName(), QStringLiteral("SMILEYS"));
    }

    void overflowingRowScrollsSelectedTabIntoView() {
        showBar(categories(10));
        const auto* scrollArea = bar->findChild<QScrollArea*>();
        QCOMPARE(scrollArea->widget()->width(), 10 * 28 + 9 * 4 + 16);
        QVERIFY(!scrollArea->horizontalScrollBar()->isVisible());
        QCOMPARE(visibleDocumentRect(*bar).x(), 0);

        bar->selectCategory(QStringLiteral("c9"), true);
        const QRect last = tab(*bar, QStringLiteral("c9"))->geometry();
        QVERIFY2(!visibleDocumentRect(*bar).contains(last), "scrolls over time, not at once");
        QTRY_VERIFY_WITH_TIMEOUT(visibleDocumentRect(*bar).contains(last), transitionBoundMs);
        QCOMPARE(last.right(), visibleDocumentRect(*bar).right());

        // Already fully visible: the row stays put.
        const int offset = visibleDocumentRect(*bar).x();
        bar->selectCategory(QStringLiteral("c0"), true);
        QTest::qWait(transitionBoundMs);
        QCOMPARE(visibleDocumentRect(*bar).x(), offset);
    }

    void selectionWhileHiddenIsRevealedOnShow() {
        CategoryTabBar hiddenBar;
        hiddenBar.resize(320, CategoryTabBar::barHeight);
        hiddenBar.configure(categories(10));
        hiddenBar.selectCategory(QStringLiteral("c9"), true);
        hiddenBar.show();
        QVERIFY(visibleDocumentRect(hiddenBar).contains(
            tab(hiddenBar, QStringLiteral("c9"))->geometry()));
    }

    void wheelScrollsSidewaysAndSelectionScrollsBack() {
        showBar(categories(12));
        QWidget* viewport = bar->findChild<QScrollArea*>()->viewport();
        QWheelEvent down(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), {},
                         QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &down);
        QCOMPARE(visibleDocumentRect(*bar).x(), 32);

        bar->selectCategory(QStringLiteral("c0"), true);
        const QRect first = tab(*bar, QStringLiteral("c0"))->geometry();
        QTRY_COMPARE_WITH_TIMEOUT(visibleDocumentRect(*bar).left(), first.left(),
                                  transitionBoundMs);
    }

    void configureHighlightsFirstTabAtOnceAndRebuilds() {
        showBar(categories(10));
        bar->configure({category(QStringLiteral("a")), category(QStringLiteral("b"))});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(tabs(*bar).size(), 2);
        QCOMPARE(bar->findChild<QScrollArea*>()->widget()->width(), 2 * 28 + 4 + 16);
        QCOMPARE(selectedIds(*bar), QList<QString>{QStringLiteral("a")});
        QCOMPARE(background(tab(*bar, QStringLiteral("a"))), accent(0.2));
    }

    void selectingUnknownIdClearsHighlight() {
        showBar(categories(3));
        bar->selectCategory(QStringLiteral("c1"), false);
        QCOMPARE(selectedIds(*bar), QList<QString>{QStringLiteral("c1")});

        bar->selectCategory(QStringLiteral("unknown"), false);
        QVERIFY(selectedIds(*bar).isEmpty());
        QCOMPARE(bar->selectedCategoryId(), QStringLiteral("unknown"));
        QCOMPARE(qAlpha(background(tab(*bar, QStringLiteral("c1")))), 0);
    }

    void clickHighlightsWithTransitionAndTellsDelegateOnce() {
        showBar(categories(3));
        RecordingDelegate delegate;
        bar->setDelegate(&delegate);
        CategoryButton* first = tab(*bar, QStringLiteral("c0"));
        CategoryButton* second = tab(*bar, QStringLiteral("c1"));

        QTest::mouseMove(second);
        QTest::mouseClick(second, Qt::LeftButton);
        QCOMPARE(delegate.selectedIds, QList<QString>{QStringLiteral("c1")});
        QCOMPARE(selectedIds(*bar), QList<QString>{QStringLiteral("c1")});
        QVERIFY2(background(second) != accent(0.2), "fades in");
        QTRY_COMPARE_WITH_TIMEOUT(background(second), accent(0.2), transitionBoundMs);
        QTRY_COMPARE_WITH_TIMEOUT(qAlpha(background(first)), 0, transitionBoundMs);
    }

    void hoverShowsLightAccentOnUnselectedTabOnly() {
        showBar(categories(3));
        CategoryButton* selected = tab(*bar, QStringLiteral("c0"));
        CategoryButton* other = tab(*bar, QStringLiteral("c1"));

        QTest::mouseMove(other);
        QTRY_COMPARE_WITH_TIMEOUT(background(other), accent(0.15), transitionBoundMs);

        QTest::mouseMove(selected);
        QTRY_COMPARE_WITH_TIMEOUT(qAlpha(background(other)), 0, transitionBoundMs);
        QTest::qWait(transitionBoundMs);
        QCOMPARE(background(selected), accent(0.2));
    }
};

MQ_TEST_MAIN(TestCategoryTabBar)
#include "tst_CategoryTabBar.moc"
