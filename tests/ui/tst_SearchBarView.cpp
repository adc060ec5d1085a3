#include "TestEnvironment.h"

#include "Models/Manifest.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Search/SearchManager.h"
#include "Views/SearchBarView.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int debounceMs = 50;
// Long enough for any debounced search to have reported.
constexpr int settleMs = 300;

void addEmoji(Manifest& manifest, EmojiCategory& category, const QString& codepoint,
              const QString& character, const QString& name, const QStringList& keywords) {
    EmojiData data;
    data.character = character;
    data.name = name;
    data.keywords = keywords;
    data.category = category.id;
    manifest.emojisDict.insert(codepoint, data);
    category.emojis.append(codepoint);
}

Manifest smallManifest() {
    Manifest manifest;
    manifest.version = QStringLiteral("1");
    EmojiCategory smileys{QStringLiteral("smileys"),
                          QStringLiteral("Smileys"),
                          QStringLiteral("1f604"),
                          std::nullopt,
                          std::nullopt,
                          {}};
    EmojiCategory nature{QStringLiteral("nature"),
                         QStringLiteral("Nature"),
                         QStringLiteral("1f408"),
                         std::nullopt,
                         std::nullopt,
                         {}};
    addEmoji(manifest, smileys, QStringLiteral("1f604"), QStringLiteral("😄"),
             QStringLiteral("grinning face with smiling eyes"),
             {QStringLiteral("smile"), QStringLiteral("happy")});
    addEmoji(manifest, smileys, QStringLiteral("1f60f"), QStringLiteral("😏"),
             QStringLiteral("smirking face"), {QStringLiteral("smirk")});
    addEmoji(manifest, nature, QStringLiteral("1f31e"), QStringLiteral("🌞"),
             QStringLiteral("sun with face"), {QStringLiteral("sunny")});
    addEmoji(manifest, nature, QStringLiteral("1f408"), QStringLiteral("🐈"), QStringLiteral("cat"),
             {QStringLiteral("pet")});
    manifest.categories = {smileys, nature};
    return manifest;
}

struct Posted {
    QString name;
    const void* object;
    QList<Emoji> results;
};

// Every notification the search bar posts, in order.
class Recorder : public QObject {
public:
    QList<Posted> posted;

    Recorder() {
        for (const QString& name : {SearchBarView::searchResultsDidChangeNotification,
                                    SearchBarView::searchClearedNotification}) {
            NotificationCenter::defaultCenter().addObserver(
                name, this, [this](const Notification& n) {
                    posted.append(
                        {n.name, n.object,
                         n.userInfo.value(SearchBarView::resultsKey).value<QList<Emoji>>()});
                });
        }
    }

    QList<QString> names() const {
        QList<QString> list;
        for (const Posted& p : posted)
            list.append(p.name);
        return list;
    }
};

// How the text reaches the field: typed, or by program code as the keyboard navigation does,
// through the field's editing calls or by replacing its text.
enum class Entry { Typed, Inserted, Replaced };

void enter(QLineEdit* field, const QString& text, Entry entry) {
    for (const QChar c : text) {
        switch (entry) {
        case Entry::Typed:
            QTest::keyClick(field, c.toLatin1());
            break;
        case Entry::Inserted:
            field->insert(c);
            break;
        case Entry::Replaced:
            field->setText(field->text() + c);
            break;
        }
    }
}

void deleteBackward(QLineEdit* field, int count, Entry entry) {
    for (int i = 0; i < count; ++i) {
        switch (entry) {
        case Entry::Typed:
            QTest::keyClick(field, Qt::Key_Backspace);
            break;
        case Entry::Inserted:
            field->backspace();
            break;
        case Entry::Replaced:
            field->setText(field->text().chopped(1));
            break;
        }
    }
}

} // namespace

Q_DECLARE_METATYPE(Entry)

class TestSearchBarView : public QObject {
    Q_OBJECT

    std::unique_ptr<SearchManager> manager;
    std::unique_ptr<SearchBarView> bar;
    std::unique_ptr<Recorder> recorder;

    QLineEdit* field() const { return bar->internalSearchField(); }

    void addEntryRows() {
        QTest::addColumn<Entry>("entry");
        QTest::newRow("typed") << Entry::Typed;
        QTest::newRow("inserted") << Entry::Inserted;
        QTest::newRow("replaced") << Entry::Replaced;
    }

private slots:
    void init() {
        manager = std::make_unique<SearchManager>(smallManifest(), debounceMs);
        bar = std::make_unique<SearchBarView>();
        bar->resize(304, SearchBarView::barHeight);
        bar->connectTo(*manager);
        bar->show();
        field()->setFocus();
        recorder = std::make_unique<Recorder>();
    }

    void cleanup() {
        recorder.reset();
        bar.reset();
        manager.reset();
    }

    void fieldAndButtonFollowTheLayout() {
        QCOMPARE(field()->objectName(), QStringLiteral("emojiSearchField"));
        QCOMPARE(field()->placeholderText(), QStringLiteral("Search emoji..."));
        QCOMPARE(field()->geometry(), QRect(8, 4, 304 - 8 - 4 - 24 - 8, 28));
        const auto* button = bar->findChild<QToolButton*>(QStringLiteral("menuButton"));
        QVERIFY(button);
        QCOMPARE(button->toolTip(), QStringLiteral("Menu"));
        QCOMPARE(button->geometry(), QRect(304 - 8 - 24, 6, 24, 24));
    }

    void quickEditsPostOnlyTheLastResults_data() { addEntryRows(); }
    void quickEditsPostOnlyTheLastResults() {
        QFETCH(Entry, entry);
        enter(field(), QStringLiteral("smi"), entry);
        QVERIFY(recorder->posted.isEmpty());

        QTRY_COMPARE(recorder->posted.size(), 1);
        QTest::qWait(settleMs);
        QCOMPARE(recorder->posted.size(), 1);
        const Posted& posted = recorder->posted.first();
        QCOMPARE(posted.name, SearchBarView::searchResultsDidChangeNotification);
        QCOMPARE(posted.object, bar.get());
        QVERIFY(!posted.results.isEmpty());
        QCOMPARE(posted.results, manager->search(QStringLiteral("smi")));
        QVERIFY(posted.results != manager->search(QStringLiteral("s")));
    }

    void deletingTheLastCharacterClearsAtOnce_data() {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<bool>("connected");
        QTest::newRow("typed") << Entry::Typed << true;
        QTest::newRow("inserted") << Entry::Inserted << true;
        QTest::newRow("replaced") << Entry::Replaced << true;
        QTest::newRow("no search manager") << Entry::Typed << false;
    }
    void deletingTheLastCharacterClearsAtOnce() {
        QFETCH(Entry, entry);
        QFETCH(bool, connected);
        if (!connected)
            manager.reset();

        enter(field(), QStringLiteral("sm"), entry);
        deleteBackward(field(), 2, entry);
        QCOMPARE(recorder->names(), QList<QString>{SearchBarView::searchClearedNotification});
        QCOMPARE(recorder->posted.first().object, bar.get());

        // The pending search for "s" was dropped: no stale results follow.
        QTest::qWait(settleMs);
        QCOMPARE(recorder->names(), QList<QString>{SearchBarView::searchClearedNotification});
    }

    void clearEmptiesSilentlyAndDropsPendingSearch() {
        enter(field(), QStringLiteral("sun"), Entry::Typed);
        bar->clear();
        QCOMPARE(field()->text(), QString());

        QTest::qWait(settleMs);
        QVERIFY(recorder->posted.isEmpty());
        // The field's clear button fades out with the text it would clear.
        const auto* clearButton = field()->findChild<QToolButton*>();
        QVERIFY(clearButton);
        QTRY_COMPARE(clearButton->property("opacity").toReal(), 0.0);
    }

    void clearForgetsTheEditHistory() {
        enter(field(), QStringLiteral("sun"), Entry::Typed);
        QVERIFY(field()->isUndoAvailable());
        bar->clear();
        QVERIFY(!field()->isUndoAvailable());
    }

    void resultsArriveWithoutObjectOnceBarIsGone() {
        enter(field(), QStringLiteral("cat"), Entry::Replaced);
        bar.reset();
        QTRY_COMPARE(recorder->posted.size(), 1);
        QCOMPARE(recorder->posted.first().object, nullptr);
        QCOMPARE(recorder->posted.first().results, manager->search(QStringLiteral("cat")));
    }

    // Typed while the catalogue was still loading: searched as soon as a manager arrives.
    void textTypedBeforeTheCatalogueIsSearchedWhenItArrives() {
        SearchBarView early;
        Recorder seen;
        enter(early.internalSearchField(), QStringLiteral("cat"), Entry::Replaced);
        QTest::qWait(settleMs);
        QVERIFY(seen.posted.isEmpty());

        early.connectTo(*manager);
        QTRY_COMPARE(seen.posted.size(), 1);
        QCOMPARE(seen.posted.first().object, &early);
        QCOMPARE(seen.posted.first().results, manager->search(QStringLiteral("cat")));
    }

    void escapeWhileEditingKeepsTextAndIsHandled() {
        enter(field(), QStringLiteral("sun"), Entry::Typed);
        QTRY_COMPARE(recorder->posted.size(), 1);

        // Ignored keys travel on to the parent; a handled Escape never gets there.
        bool reachedParent = false;
        struct EscapeWatcher : QObject {
            bool& seen;
            explicit EscapeWatcher(bool& flag)
                : seen(flag) {}
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::KeyPress &&
                    static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                    seen = true;
                return false;
            }
        } watcher(reachedParent);
        bar->installEventFilter(&watcher);

        QTest::keyClick(field(), Qt::Key_Escape);
        QCOMPARE(field()->text(), QStringLiteral("sun"));
        QVERIFY(!reachedParent);
        QTest::qWait(settleMs);
        QCOMPARE(recorder->posted.size(), 1);
    }

    void menuOffersQuitThatQuits() {
        auto* button = bar->findChild<QToolButton*>(QStringLiteral("menuButton"));
        QTest::mouseClick(button, Qt::LeftButton);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = bar->findChild<QMenu*>()) && menu->isVisible());
        QCOMPARE(menu->actions().size(), 1);
        QAction* quit = menu->actions().first();
        QCOMPARE(quit->text(), QStringLiteral("Quit"));
        QCOMPARE(quit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        QVERIFY(menu->geometry().top() >= button->mapToGlobal(QPoint(0, button->height())).y());

        QTimer::singleShot(0, quit, &QAction::trigger);
        QTimer watchdog;
        watchdog.callOnTimeout([] { QCoreApplication::exit(1); });
        watchdog.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }
};

MQ_TEST_MAIN(TestSearchBarView)
#include "tst_SearchBarView.moc"
