// The picker worked from the keyboard, offscreen: a panel with the search bar and the real grid
// over the fixture catalogue (or a bare collection view of given section sizes for the arrow
// moves), driven through the interceptor's tap and the local key monitor. The global monitor
// needs another application holding the focus: tests/x11/tst_KeyboardRoutes.cpp.
#include "support/FixtureCatalog.h"

#include "App/CommandLineOptions.h"
#include "App/MarblequillWindow.h"
#include "Views/EmojiGridViewController.h"
#include "Views/SearchBarView.h"
#include "Views/SkinTonePopoverController.h"
#include "Views/SkinToneSelectorView.h"

#include "Managers/RecentEmojisManager.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Input/InputPlatform.h"
#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"
#include "Platform/UI/CollectionView.h"
#include "Search/SearchManager.h"
#include "doubles/TestEventTapBackend.h"

#include "LogCapture.h"
#include "SectionSizesDataSource.h"
#include "TestEnvironment.h"
#include "doubles/TestDesktopPlatform.h"
#include "doubles/TestInputPlatform.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalBlocker>

#include <memory>
#include <optional>

namespace {

constexpr QRect gridFrame(0, 52, 320, 312);

// "section:item", or "none".
QString describe(const QSet<IndexPath>& selection) {
    if (selection.isEmpty())
        return QStringLiteral("none");
    const IndexPath path = *selection.begin();
    return QStringLiteral("%1:%2").arg(path.section).arg(path.item);
}

std::optional<IndexPath> parse(const QString& text) {
    if (text == QLatin1String("none"))
        return std::nullopt;
    return IndexPath{text.section(QLatin1Char(':'), 0, 0).toInt(),
                     text.section(QLatin1Char(':'), 1, 1).toInt()};
}

QString codepoints(const QList<Emoji>& emojis) {
    QStringList list;
    for (const Emoji& emoji : emojis)
        list.append(emoji.codepoint);
    return list.join(QLatin1Char(' '));
}

InputEvent keyDown(quint16 keyCode, quint64 flags = 0, std::optional<QString> text = {}) {
    return InputEvent{InputEventType::keyDown, keyCode, flags, std::move(text)};
}

TestEventTapBackend& tapBackend() {
    return static_cast<TestEventTapBackend&>(*InputPlatform::current().backends().eventTapBackend);
}

} // namespace

class KeyboardNavigationTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FixtureCatalog> catalog;
    std::unique_ptr<SearchManager> searchManager;
    std::unique_ptr<EmojiGridViewController> grid;
    std::unique_ptr<MarblequillWindow> window;
    SearchBarView* searchBar = nullptr;
    QList<Emoji> chosen;
    QStringList searchedResults;
    std::optional<LogCapture> logged;
    std::vector<NotificationCenter::Token> observers;

    // The picker as the application assembles it, shown.
    void showPicker(const QStringList& arguments = {}) {
        window = std::make_unique<MarblequillWindow>(CommandLineOptions(arguments),
                                                     catalog->dataManager());
        QWidget* container = window->contentContainerView();
        searchBar = new SearchBarView(container);
        searchBar->setGeometry(8, 8, 304, SearchBarView::barHeight);
        searchBar->connectTo(*searchManager);
        grid = std::make_unique<EmojiGridViewController>(catalog->dataManager(),
                                                         RecentEmojisManager::shared());
        grid->view()->setParent(container);
        grid->view()->setGeometry(gridFrame);
        window->setSearchField(field());
        window->setEmojiCollectionView(grid->internalCollectionView());
        window->setPendingSearchDelivery([bar = searchBar] { bar->deliverPendingSearch(); });
        window->showAtMouseLocation();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    QLineEdit* field() const { return searchBar->internalSearchField(); }
    CollectionView* gridView() const { return grid->internalCollectionView(); }
    QWidget* focus() const { return window->focusWidget(); }

    // A key pressed while the picker intercepts keys; its report arrives on the main queue.
    void press(quint16 keyCode, quint64 flags = 0, std::optional<QString> text = {}) {
        QCOMPARE(tapBackend().press(keyDown(keyCode, flags, std::move(text))),
                 EventTap::Result::swallow);
        QCoreApplication::processEvents();
    }
    void type(const QString& text) {
        for (const QChar character : text)
            press(VirtualKey::Unknown, 0, QString(character));
    }

    // Text already in the field, put there without a search.
    void setSearchText(const QString& text, int caret) {
        const QSignalBlocker silently(field());
        field()->setText(text);
        field()->setCursorPosition(caret);
    }

    // What the search bar should post for the query, as codepoints().
    QString resultsFor(const QString& query) const {
        return codepoints(searchManager->search(query));
    }

    void observe(const QString& name, NotificationCenter::Handler handler) {
        observers.push_back(NotificationCenter::defaultCenter().addObserver(name, this, handler));
    }

private slots:
    void initTestCase() {
        InputPlatform::install(TestInputPlatform::create());
        DesktopPlatform::install(TestDesktopPlatform::create());
    }
    void cleanupTestCase() { InputPlatform::uninstall(); }

    void init() {
        FixtureCatalog::forgetRecents();
        catalog = std::make_unique<FixtureCatalog>();
        QVERIFY(catalog->load());
        searchManager = std::make_unique<SearchManager>(*catalog->dataManager().manifest(), 50);
        chosen.clear();
        searchedResults.clear();
        observe(EmojiGridViewController::emojiSelectedNotification,
                [this](const Notification& notification) {
                    chosen.append(notification.userInfo.value("emoji").value<Emoji>());
                });
        observe(
            SearchBarView::searchResultsDidChangeNotification,
            [this](const Notification& notification) {
                searchedResults.append(codepoints(
                    notification.userInfo.value(SearchBarView::resultsKey).value<QList<Emoji>>()));
            });
        logged.emplace();
    }

    void cleanup() {
        logged.reset();
        for (const NotificationCenter::Token token : observers)
            NotificationCenter::defaultCenter().removeObserver(token);
        observers.clear();
        SkinTonePopoverController::shared().dismiss();
        window.reset();
        grid.reset();
        searchManager.reset();
        catalog.reset();
    }

    void arrowKeysMoveTheSelection_data();
    void arrowKeysMoveTheSelection();
    void downFromTheFieldEntersTheGridAndTypingReturns();
    void gridKeysActOnTheQueryJustTyped_data();
    void gridKeysActOnTheQueryJustTyped();
    void tabTogglesTheFocus_data();
    void tabTogglesTheFocus();
    void returnChoosesAnEmoji_data();
    void returnChoosesAnEmoji();
    void optionReturnOpensTheSkinTones_data();
    void optionReturnOpensTheSkinTones();
    void deleteEditsTheSearch_data();
    void deleteEditsTheSearch();
    void disabledInterceptionIsLoggedAtEveryShow_data();
    void disabledInterceptionIsLoggedAtEveryShow();
    void localMonitorHandlesKeysSentToThePanel_data();
    void localMonitorHandlesKeysSentToThePanel();
};

void KeyboardNavigationTest::arrowKeysMoveTheSelection_data() {
    QTest::addColumn<QList<int>>("sections");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");

    const int left = VirtualKey::LeftArrow;
    const int right = VirtualKey::RightArrow;
    const int down = VirtualKey::DownArrow;
    const int up = VirtualKey::UpArrow;
    // 7 items per row at the panel's width: section 0 is a row of 7 and a row of 3.
    const QList<int> grid{10, 0, 4, 0, 1};
    QTest::newRow("up from row 1") << grid << 320 << "0:8" << up << "0:1";
    QTest::newRow("down into the next non-empty section, same column")
        << grid << 320 << "0:8" << down << "2:1";
    QTest::newRow("down into a one-item section")
        << QList<int>{10, 1} << 320 << "0:8" << down << "1:0";
    QTest::newRow("down onto a short last row") << grid << 320 << "0:4" << down << "0:9";
    QTest::newRow("right past a section's end") << grid << 320 << "0:9" << right << "2:0";
    QTest::newRow("left past a section's start") << grid << 320 << "2:0" << left << "0:9";
    QTest::newRow("up into the last row, same column") << grid << 320 << "2:1" << up << "0:8";
    QTest::newRow("up into the last row, past its end")
        << QList<int>{10, 0, 7} << 320 << "2:5" << up << "0:9";
    QTest::newRow("down over an empty section to its last item")
        << grid << 320 << "2:3" << down << "4:0";
    QTest::newRow("first item, left") << grid << 320 << "0:0" << left << "0:0";
    QTest::newRow("first item, up") << grid << 320 << "0:0" << up << "0:0";
    QTest::newRow("first item after an empty section, up")
        << QList<int>{0, 3} << 320 << "1:0" << up << "1:0";
    QTest::newRow("last item, right") << grid << 320 << "4:0" << right << "4:0";
    QTest::newRow("last item, down") << grid << 320 << "4:0" << down << "4:0";
    QTest::newRow("not an arrow") << grid << 320 << "0:8" << int(VirtualKey::Tab) << "0:8";
    QTest::newRow("nothing selected: the first item")
        << QList<int>{0, 3} << 320 << "none" << up << "1:0";
    QTest::newRow("every section empty") << QList<int>{0, 0} << 320 << "none" << down << "none";
    QTest::newRow("no sections") << QList<int>{} << 320 << "none" << down << "none";
    // Rows follow the width: (100 - 16 + 4) / 44 = 2 per row, and never fewer than 1.
    QTest::newRow("two per row, down") << QList<int>{5} << 100 << "0:1" << down << "0:3";
    QTest::newRow("two per row, down onto a short row")
        << QList<int>{5} << 100 << "0:3" << down << "0:4";
    QTest::newRow("one per row, down") << QList<int>{3} << 40 << "0:0" << down << "0:1";
}

void KeyboardNavigationTest::arrowKeysMoveTheSelection() {
    QFETCH(QList<int>, sections);
    QFETCH(int, width);
    QFETCH(QString, selected);
    QFETCH(int, key);
    QFETCH(QString, expected);
    MarblequillWindow panel(CommandLineOptions({}), catalog->dataManager());
    SectionSizesDataSource source(sections);
    CollectionView view(panel.contentContainerView());
    source.attach(view);
    view.setGeometry(QRect(gridFrame.topLeft(), QSize(width, gridFrame.height())));
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCOMPARE(view.viewport()->width(), width);
    if (const std::optional<IndexPath> start = parse(selected))
        view.selectItems({*start}, CollectionView::ScrollPosition::None);

    panel.handleArrowKey(quint16(key), view);

    QCOMPARE(describe(view.selectionIndexPaths()), expected);
    if (const std::optional<IndexPath> target = parse(expected))
        QVERIFY(view.visibleRect().intersects(view.layoutAttributesForItem(*target)->frame));
}

void KeyboardNavigationTest::downFromTheFieldEntersTheGridAndTypingReturns() {
    showPicker();
    QCOMPARE(focus(), field());
    type(QStringLiteral("fa"));
    QCOMPARE(field()->text(), QStringLiteral("fa"));

    // Sideways while typing moves the grid's selection; the focus stays in the field.
    press(VirtualKey::RightArrow);
    QCOMPARE(describe(gridView()->selectionIndexPaths()), QStringLiteral("0:0"));
    press(VirtualKey::RightArrow);
    QCOMPARE(describe(gridView()->selectionIndexPaths()), QStringLiteral("0:1"));
    QCOMPARE(focus(), field());

    press(VirtualKey::DownArrow);
    QCOMPARE(describe(gridView()->selectionIndexPaths()), QStringLiteral("0:0"));
    QCOMPARE(focus(), gridView());

    field()->setCursorPosition(0);
    type(QStringLiteral("c"));
    QCOMPARE(field()->text(), QStringLiteral("fac"));
    QCOMPARE(field()->cursorPosition(), 3);
    QCOMPARE(focus(), field());
    QTRY_COMPARE(searchedResults.value(searchedResults.size() - 1),
                 resultsFor(QStringLiteral("fac")));
}

// Pressed before the search's debounce delay has passed, a key acts on the results of the query
// typed, not on the grid as it was: the first recent emoji is not what the user chose.
void KeyboardNavigationTest::gridKeysActOnTheQueryJustTyped_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<qulonglong>("flags");
    QTest::addColumn<bool>("chooses");
    QTest::newRow("return") << int(VirtualKey::Return) << 0ull << true;
    QTest::newRow("option-return")
        << int(VirtualKey::Return) << qulonglong(ModifierFlag::Option) << true;
    QTest::newRow("down") << int(VirtualKey::DownArrow) << 0ull << false;
    QTest::newRow("right") << int(VirtualKey::RightArrow) << 0ull << false;
    QTest::newRow("tab") << int(VirtualKey::Tab) << 0ull << false;
}

void KeyboardNavigationTest::gridKeysActOnTheQueryJustTyped() {
    QFETCH(int, key);
    QFETCH(qulonglong, flags);
    QFETCH(bool, chooses);
    constexpr int slowDebounceMs = 300;
    searchManager =
        std::make_unique<SearchManager>(*catalog->dataManager().manifest(), slowDebounceMs);
    RecentEmojisManager::shared().addRecent(QStringLiteral("1f98a"));
    showPicker();
    const QString query = QStringLiteral("hand");
    const QList<Emoji> expected = searchManager->search(query);

    type(query);
    press(quint16(key), flags);

    QCOMPARE(codepoints(grid->searchResults()), codepoints(expected));
    if (chooses) {
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().codepoint, expected.first().codepoint);
    } else {
        QVERIFY(chosen.isEmpty());
        QCOMPARE(describe(gridView()->selectionIndexPaths()), QStringLiteral("0:0"));
    }
    // Nothing arrives later to replace what the key acted on.
    QTest::qWait(2 * slowDebounceMs);
    QCOMPARE(searchedResults, QStringList{codepoints(expected)});
    if (!chooses)
        QCOMPARE(describe(gridView()->selectionIndexPaths()), QStringLiteral("0:0"));
}

void KeyboardNavigationTest::tabTogglesTheFocus_data() {
    QTest::addColumn<qulonglong>("flags");
    QTest::newRow("tab") << 0ull;
    QTest::newRow("shift-tab") << qulonglong(ModifierFlag::Shift);
}

void KeyboardNavigationTest::tabTogglesTheFocus() {
    QFETCH(qulonglong, flags);
    showPicker();

    press(VirtualKey::Tab, flags);
    QCOMPARE(focus(), gridView());
    QCOMPARE(describe(gridView()->selectionIndexPaths()), QStringLiteral("0:0"));

    press(VirtualKey::Tab, flags);
    QCOMPARE(focus(), field());

    // A selection made before is kept.
    gridView()->selectItems({IndexPath{1, 2}}, CollectionView::ScrollPosition::None);
    press(VirtualKey::Tab, flags);
    QCOMPARE(focus(), gridView());
    QCOMPARE(describe(gridView()->selectionIndexPaths()), QStringLiteral("1:2"));
}

void KeyboardNavigationTest::returnChoosesAnEmoji_data() {
    QTest::addColumn<QString>("recent");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<qulonglong>("flags");
    QTest::addColumn<QString>("expected");

    const int returnKey = VirtualKey::Return;
    QTest::newRow("no selection: the first emoji") << ""
                                                   << "none" << returnKey << 0ull << "1f600";
    QTest::newRow("no selection: the first recent emoji") << "1f98a"
                                                          << "none" << returnKey << 0ull << "1f98a";
    QTest::newRow("no selection, option: still the first emoji")
        << ""
        << "none" << returnKey << qulonglong(ModifierFlag::Option) << "1f600";
    QTest::newRow("the selected emoji") << ""
                                        << "1:2" << returnKey << 0ull << "1f44d";
    QTest::newRow("keypad enter") << ""
                                  << "2:1" << int(VirtualKey::KeypadEnter) << 0ull << "1f98a";
}

void KeyboardNavigationTest::returnChoosesAnEmoji() {
    QFETCH(QString, recent);
    QFETCH(QString, selected);
    QFETCH(int, key);
    QFETCH(qulonglong, flags);
    QFETCH(QString, expected);
    if (!recent.isEmpty())
        RecentEmojisManager::shared().addRecent(recent);
    showPicker();
    if (const std::optional<IndexPath> start = parse(selected))
        gridView()->selectItems({*start}, CollectionView::ScrollPosition::None);

    press(quint16(key), flags);

    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().codepoint, expected);
}

void KeyboardNavigationTest::optionReturnOpensTheSkinTones_data() {
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("offered");

    QTest::newRow("no skin tones") << "0:0"
                                   << "";
    QTest::newRow("skin tones") << "1:0"
                                << "1f44b";
}

void KeyboardNavigationTest::optionReturnOpensTheSkinTones() {
    QFETCH(QString, selected);
    QFETCH(QString, offered);
    showPicker();
    const IndexPath path = *parse(selected);
    gridView()->selectItems({path}, CollectionView::ScrollPosition::None);

    press(VirtualKey::Return, ModifierFlag::Option);

    QVERIFY(chosen.isEmpty());
    Popover* popover = SkinTonePopoverController::shared().popover();
    QCOMPARE(popover != nullptr, !offered.isEmpty());
    if (!popover)
        return;
    QCOMPARE(SkinTonePopoverController::shared().selectorView()->emoji()->codepoint, offered);
    const QWidget* cell = gridView()->item(path);
    const QRect cellFrame(cell->mapTo(window.get(), QPoint(0, 0)), cell->size());
    QCOMPARE(popover->frame().bottom() + 1 + Popover::anchorGap, cellFrame.top());
}

void KeyboardNavigationTest::deleteEditsTheSearch_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("focusInGrid");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty field") << "" << 0 << false << "";
    QTest::newRow("caret at the end") << "fa" << 2 << false << "f";
    QTest::newRow("caret inside") << "fa" << 1 << false << "a";
    QTest::newRow("focus in the grid: from the end") << "fa" << 0 << true << "f";
}

void KeyboardNavigationTest::deleteEditsTheSearch() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(bool, focusInGrid);
    QFETCH(QString, expected);
    showPicker();
    setSearchText(text, caret);
    if (focusInGrid)
        press(VirtualKey::Tab);

    press(VirtualKey::Delete);

    QCOMPARE(field()->text(), expected);
    QCOMPARE(focus(), field());
    if (expected.isEmpty()) {
        QTest::qWait(100);
        QVERIFY(searchedResults.isEmpty());
        return;
    }
    QTRY_COMPARE(searchedResults, QStringList{resultsFor(expected)});
}

void KeyboardNavigationTest::disabledInterceptionIsLoggedAtEveryShow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("lines");

    QTest::newRow("disabled") << QStringList{"marblequill", "--disable-event-tap"} << 2;
    QTest::newRow("enabled") << QStringList{"marblequill"} << 0;
}

void KeyboardNavigationTest::disabledInterceptionIsLoggedAtEveryShow() {
    QFETCH(QStringList, arguments);
    QFETCH(int, lines);
    showPicker(arguments);
    window->dismiss();
    window->showAtMouseLocation();

    QCOMPARE(logged->lines().count(QStringLiteral(
                 "[Marblequill] Skipping the global key grab due to --disable-event-tap argument")),
             lines);
    QCOMPARE(window->keyEventInterceptor().isActive(), lines == 0);
}

void KeyboardNavigationTest::localMonitorHandlesKeysSentToThePanel_data() {
    QTest::addColumn<bool>("focusInGrid");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<bool>("expectedFocusInGrid");
    QTest::addColumn<QString>("expectedSelection");

    const int none = Qt::NoModifier;
    const int x = Qt::Key_X;
    QTest::newRow("typing into the field being edited")
        << false << x << "x" << none << "fax" << false << "none";
    QTest::newRow("typing in the grid: appended, focus to the field")
        << true << x << "x" << none << "fax" << false << "0:0";
    QTest::newRow("shift typing in the grid")
        << true << x << "X" << int(Qt::ShiftModifier) << "faX" << false << "0:0";
    QTest::newRow("shortcut in the grid passes")
        << true << x << "\x18" << int(Qt::ControlModifier) << "fa" << true << "0:0";
    QTest::newRow("alt typing in the grid passes")
        << true << x << "x" << int(Qt::AltModifier) << "fa" << true << "0:0";
    QTest::newRow("delete in the field being edited")
        << false << int(Qt::Key_Backspace) << "\b" << none << "f" << false << "none";
    QTest::newRow("down from the field")
        << false << int(Qt::Key_Down) << "" << none << "fa" << true << "0:0";
    QTest::newRow("right in the grid")
        << true << int(Qt::Key_Right) << "" << none << "fa" << true << "0:1";
    QTest::newRow("tab back to the field")
        << true << int(Qt::Key_Tab) << "\t" << none << "fa" << false << "0:0";
    QTest::newRow("shift-tab back to the field")
        << true << int(Qt::Key_Backtab) << "" << int(Qt::ShiftModifier) << "fa" << false << "0:0";
}

// With interception disabled the panel takes the keyboard focus, and keys come to it.
void KeyboardNavigationTest::localMonitorHandlesKeysSentToThePanel() {
    QFETCH(bool, focusInGrid);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(QString, expectedText);
    QFETCH(bool, expectedFocusInGrid);
    QFETCH(QString, expectedSelection);
    showPicker({"--disable-event-tap"});
    QTRY_VERIFY(window->isKeyWindow());
    setSearchText(QStringLiteral("fa"), 2);
    if (focusInGrid)
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    QCOMPARE(focus() == gridView(), focusInGrid);

    QTest::sendKeyEvent(QTest::Press, window->windowHandle(), Qt::Key(key), text,
                        Qt::KeyboardModifiers(modifiers));

    QCOMPARE(field()->text(), expectedText);
    QCOMPARE(focus() == gridView(), expectedFocusInGrid);
    QCOMPARE(describe(gridView()->selectionIndexPaths()), expectedSelection);
}

MQ_TEST_MAIN(KeyboardNavigationTest)
#include "tst_KeyboardNavigation.moc"
