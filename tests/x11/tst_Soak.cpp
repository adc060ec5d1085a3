// The assembled picker in one long-running process on a real X server, shown and used over and
// over as a user would for weeks: the hot key through the real grab, a query typed through the
// key interceptor, a click on the first result, and the panel hides again. Most choices are
// Alt-clicks that copy; every fourth types, which pastes into a line edit of another application
// (whose read confirms the paste) and then puts the clipboard back. Once
// the caches are warm, memory, descriptors, threads and widgets must stay where they were.
//
// MQ_SOAK_CYCLES sets the number of measured cycles (default below, sized for CI). A run of more
// than about five minutes also needs QTEST_FUNCTION_TIMEOUT (milliseconds) raised above Qt Test's
// default, e.g. QTEST_FUNCTION_TIMEOUT=3600000 MQ_SOAK_CYCLES=5000.
//
// Under AddressSanitizer freed memory waits in its quarantine before it is used again, so the
// resident figure may also grow by what the quarantine holds (scripts/sanitize.sh sizes it); the
// heap the picker itself holds, which the sanitizer counts apart, keeps the normal limit.
#include "App/AppDelegate.h"
#include "App/CommandLineOptions.h"
#include "App/MarblequillWindow.h"
#include "Managers/ClipboardManager.h"
#include "Managers/EmojiDataManager.h"
#include "Managers/TypeManager.h"
#include "Platform/Desktop/DesktopPlatform.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Input/InputPlatform.h"
#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/X11/X11DesktopPlatform.h"
#include "Platform/X11/X11InputPlatform.h"
#include "Platform/X11/X11KeysymTable.h"
#include "Views/EmojiCell.h"
#include "Views/SearchBarView.h"
#include "Views/SkinTonePreferences.h"
#include "Views/ToastView.h"

#include "AddressSanitizer.h"
#include "CatalogRoutes.h"
#include "ProcessFigures.h"
#include "ScriptedHttpServer.h"
#include "TestEnvironment.h"
#include "support/WindowProbe.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

constexpr int kDefaultCycles = 300;
// Enough for the caches (glyphs, rendered emoji, images on disk, recents at their limit) to
// fill before the first reading; what the allocator still settles after is far below the limit.
constexpr int kWarmUpCycles = 100;
// Allocator and cache noise after the warm-up stays below 0.4 MiB, in 300 cycles as in 5000; a
// leak of a few KiB a cycle does not. The limit does not grow with the cycles, so a longer run is
// a stricter test.
constexpr qint64 kResidentGrowthLimitKiB = 2 * 1024;
constexpr int kDescriptorTolerance = 2;
constexpr int kStepTimeoutMs = 5000;
// Idle pool threads normally linger for 30 s, which would make the thread and descriptor counts
// depend on what ran in the last half minute. Let them go at once instead, so that both readings
// see none of them.
constexpr int kPoolThreadExpiryMs = 50;
constexpr int kTypingEvery = 4;

// Queries over the whole catalogue, among them emoji newer than the colour font, which the cells
// show from downloaded images.
const QStringList kQueries{QStringLiteral("wave"),  QStringLiteral("polar"),
                           QStringLiteral("fox"),   QStringLiteral("heart"),
                           QStringLiteral("tired"), QStringLiteral("coder"),
                           QStringLiteral("peace"), QStringLiteral("kitten")};

int measuredCycles() {
    bool ok = false;
    const int cycles = qEnvironmentVariableIntValue("MQ_SOAK_CYCLES", &ok);
    return ok && cycles > 0 ? cycles : kDefaultCycles;
}

// Runs the event loop until `condition` holds. Unlike QTest::qWaitFor it sleeps in the event
// loop itself, so a cycle takes as long as the picker needs and not a multiple of 10 ms.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kStepTimeoutMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer tick;
    tick.start(5);
    while (!condition()) {
        if (elapsed.hasExpired(timeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Nothing runs an event loop here, so objects deleted later would stay otherwise.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// What the user does on the keyboard, through the X server and the grabs the picker holds.
bool press(quint16 keyCode, quint64 flags = 0) {
    return InputPlatform::current().syntheticEvents().postKey(keyCode, flags);
}

bool pressHotkey() {
    return press(VirtualKey::Space, ModifierFlag::Command | ModifierFlag::Control);
}

bool typeText(const QString& letters) {
    for (const QChar letter : letters) {
        if (!press(X11KeysymTable::virtualKey(letter.unicode())))
            return false;
    }
    return true;
}

} // namespace

class SoakTest : public QObject {
    Q_OBJECT

    ScriptedHttpServer server;
    // The application in front, which the typed emoji are pasted into.
    QProcess target;
    std::unique_ptr<AppDelegate> app;
    MarblequillWindow* window = nullptr;
    QLineEdit* field = nullptr;
    CollectionView* grid = nullptr;
    QObject observerContext;
    QString topResult;
    int copies = 0;
    int typings = 0;
    std::atomic<bool> manifestLoaded = false;
    std::atomic<bool> indexBuilt = false;
    std::atomic<int> clipboardRestores = 0;
    std::atomic<int> failureLines = 0;

    void observeThePicker();
    void runCycle(int cycle);
    void showAndSearch(const QString& query, const QString& context);
    void copyFirstResult(const QString& context);
    void typeFirstResult(const QString& context);
    // What every choice leaves: the panel hidden, its field empty with nothing kept for undo.
    void verifyReset(const QString& context);
    EmojiCell* firstCell() const;
    // No toast left over and nothing pending: the state every reading is taken in.
    void settle();
    qsizetype widgetCount() const { return QApplication::allWidgets().size(); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void showSearchChooseHideLeavesNothingBehind();
};

void SoakTest::initTestCase() {
    QThreadPool::globalInstance()->setExpiryTimeout(kPoolThreadExpiryMs);
    InputPlatform::install(X11InputPlatform::create());
    DesktopPlatform::install(X11DesktopPlatform::create());
    QVERIFY(InputPlatform::current().accessibility().isTrusted());
    target.start(QStringLiteral(MQ_BINARY_DIR "/bin/mq_line_edit_target"), {"soak target"});
    QVERIFY(waitUntil([this] {
        return WindowProbe::processOf(WindowProbe::focusedActiveWindow()) == target.processId();
    }));
    QVERIFY(server.listen());
    CatalogRoutes::serve(server, QStringLiteral(MQ_FIXTURES_DIR "/catalog-small"));
    EmojiDataManager::setSharedEnvironment(
        {server.baseUrl(), EmojiDataManager::defaultCacheDirectory()});

    // Thousands of cycles log thousands of lines: count what matters instead of printing it.
    Log::setSink([this](const QString& line) {
        if (line == QStringLiteral("[Marblequill] Manifest loaded successfully"))
            manifestLoaded = true;
        else if (line.startsWith(QStringLiteral("[SearchManager] Index built")))
            indexBuilt = true;
        else if (line == QStringLiteral("TypeManager: Restoring original clipboard contents..."))
            ++clipboardRestores;
        else if (line.contains(QStringLiteral("Fail"), Qt::CaseInsensitive) ||
                 line.contains(QStringLiteral("error"), Qt::CaseInsensitive)) {
            ++failureLines;
            qWarning("%s", qPrintable(line));
        }
    });
    observeThePicker();

    app = std::make_unique<AppDelegate>(CommandLineOptions(QCoreApplication::arguments()));
    app->applicationDidFinishLaunching();
    QVERIFY(waitUntil([this] { return manifestLoaded && indexBuilt; }));
    window = app->window();
    QVERIFY(window);
    field = window->searchField();
    grid = window->emojiCollectionView();
    QVERIFY(field && grid);
    QCOMPARE(SkinTonePreferences::shared().preferredSkinTone(), SkinTone::defaultTone);
}

void SoakTest::cleanupTestCase() {
    app.reset();
    target.kill();
    target.waitForFinished();
    Log::setSink({});
}

void SoakTest::observeThePicker() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(
        SearchBarView::searchResultsDidChangeNotification, &observerContext,
        [this](const Notification& notification) {
            const auto results =
                notification.userInfo.value(SearchBarView::resultsKey).value<QList<Emoji>>();
            topResult = results.isEmpty() ? QString() : results.first().codepoint;
        });
    center.addObserver(ClipboardManager::emojiCopiedNotification, &observerContext,
                       [this](const Notification&) { ++copies; });
    center.addObserver(TypeManager::didTypeEmojiNotification, &observerContext,
                       [this](const Notification&) { ++typings; });
}

EmojiCell* SoakTest::firstCell() const {
    return qobject_cast<EmojiCell*>(grid->item(IndexPath{0, 0}));
}

void SoakTest::runCycle(int cycle) {
    const QString query = kQueries.at(cycle % kQueries.size());
    const bool typing = cycle % kTypingEvery == kTypingEvery - 1;
    const QString context =
        QStringLiteral("cycle %1, query \"%2\", %3")
            .arg(cycle)
            .arg(query, typing ? QStringLiteral("typed") : QStringLiteral("copied"));
    showAndSearch(query, context);
    if (QTest::currentTestFailed())
        return;
    if (typing)
        typeFirstResult(context);
    else
        copyFirstResult(context);
}

void SoakTest::showAndSearch(const QString& query, const QString& context) {
    topResult.clear();
    QVERIFY2(pressHotkey(), qPrintable(context));
    QVERIFY2(waitUntil([this] { return window->isVisible(); }), qPrintable(context));
    QVERIFY2(field->text().isEmpty(), qPrintable(context));

    QVERIFY2(typeText(query), qPrintable(context));
    QVERIFY2(waitUntil([&] { return field->text() == query && !topResult.isEmpty(); }),
             qPrintable(context + QStringLiteral(": field shows \"%1\"").arg(field->text())));
    QVERIFY2(waitUntil([this] {
                 const EmojiCell* cell = firstCell();
                 return cell && cell->isVisible() && cell->emoji() &&
                        cell->emoji()->codepoint == topResult;
             }),
             qPrintable(context));
}

void SoakTest::copyFirstResult(const QString& context) {
    const Emoji chosen = *firstCell()->emoji();
    const int copiesBefore = copies;
    QTest::mouseClick(firstCell(), Qt::LeftButton, Qt::AltModifier);
    QVERIFY2(copies == copiesBefore + 1, qPrintable(context));
    verifyReset(context);
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    QVERIFY2(clipboard && clipboard->text() == chosen.character, qPrintable(context));
    QVERIFY2(clipboard->hasFormat(QStringLiteral("org.nspasteboard.ConcealedType")),
             qPrintable(context));
}

void SoakTest::typeFirstResult(const QString& context) {
    const QString clipboardBefore = QGuiApplication::clipboard()->text();
    const int typingsBefore = typings;
    const int restoresBefore = clipboardRestores;
    QTest::mouseClick(firstCell(), Qt::LeftButton);
    QVERIFY2(!window->isVisible(), qPrintable(context));
    QVERIFY2(waitUntil([&] { return clipboardRestores == restoresBefore + 1; }),
             qPrintable(context));
    QVERIFY2(typings == typingsBefore + 1, qPrintable(context));
    verifyReset(context);
    QVERIFY2(QGuiApplication::clipboard()->text() == clipboardBefore, qPrintable(context));
}

void SoakTest::verifyReset(const QString& context) {
    QVERIFY2(!window->isVisible(), qPrintable(context));
    QVERIFY2(field->text().isEmpty() && !field->isUndoAvailable(), qPrintable(context));
}

void SoakTest::settle() {
    QVERIFY(waitUntil(
        [this] { return window->contentContainerView()->findChildren<ToastView*>().isEmpty(); }));
    QVERIFY(waitUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    // Long enough for the idle pool threads to end, and for what the last toast posted.
    QTest::qWait(10 * kPoolThreadExpiryMs);
}

void SoakTest::showSearchChooseHideLeavesNothingBehind() {
    const int cycles = measuredCycles();
    for (int cycle = 0; cycle < kWarmUpCycles; ++cycle) {
        runCycle(cycle);
        if (QTest::currentTestFailed())
            return;
    }
    settle();
    const ProcessFigures before = ProcessFigures::now();
    const qint64 heapBefore = AddressSanitizer::heapInUseKiB();
    const qsizetype widgetsBefore = widgetCount();
    const int requestsBefore = server.requestCount();

    QElapsedTimer elapsed;
    elapsed.start();
    for (int cycle = kWarmUpCycles; cycle < kWarmUpCycles + cycles; ++cycle) {
        runCycle(cycle);
        if (QTest::currentTestFailed())
            return;
    }
    const qint64 ms = elapsed.elapsed();
    settle();
    const ProcessFigures after = ProcessFigures::now();
    const qint64 heapAfter = AddressSanitizer::heapInUseKiB();
    const qsizetype widgetsAfter = widgetCount();
    const qint64 residentLimitKiB =
        kResidentGrowthLimitKiB + AddressSanitizer::quarantineKiB(after.threads);

    qInfo("Soak: %d cycles after %d to warm up, in %.1f s (%.1f ms a cycle)", cycles, kWarmUpCycles,
          ms / 1000.0, static_cast<double>(ms) / cycles);
    qInfo("Soak: before: %s, %lld widgets", qPrintable(before.toString()),
          static_cast<long long>(widgetsBefore));
    qInfo("Soak: after:  %s, %lld widgets", qPrintable(after.toString()),
          static_cast<long long>(widgetsAfter));
    qInfo("Soak: resident growth %lld KiB (limit %lld KiB)",
          static_cast<long long>(after.residentKiB - before.residentKiB),
          static_cast<long long>(residentLimitKiB));
    if (AddressSanitizer::isActive())
        qInfo("Soak: heap in use %lld KiB, then %lld KiB (limit %lld KiB growth)",
              static_cast<long long>(heapBefore), static_cast<long long>(heapAfter),
              static_cast<long long>(kResidentGrowthLimitKiB));

    QCOMPARE(copies + typings, kWarmUpCycles + cycles);
    QCOMPARE(failureLines.load(), 0);
    QVERIFY2(after.residentKiB - before.residentKiB < residentLimitKiB,
             qPrintable(after.toString()));
    if (AddressSanitizer::isActive())
        QVERIFY2(heapAfter - heapBefore < kResidentGrowthLimitKiB,
                 qPrintable(QStringLiteral("heap in use %1 KiB").arg(heapAfter)));
    QVERIFY2(qAbs(after.fileDescriptors - before.fileDescriptors) <= kDescriptorTolerance,
             qPrintable(after.toString()));
    QCOMPARE(after.threads, before.threads);
    QCOMPARE(widgetsAfter, widgetsBefore);
    // Every image was downloaded once, while warming up; the disk cache served it since.
    QCOMPARE(server.requestCount(), requestsBefore);
}

MQ_TEST_MAIN(SoakTest)
#include "tst_Soak.moc"
