// Typing an emoji into a real GTK application (zenity) on an X server with openbox: the
// picker hides, the application comes back to the front, Ctrl+V pastes the emoji from our
// clipboard and the clipboard's earlier contents return whole, once the emoji has been read.
#include "App/MarblequillWindow.h"
#include "Managers/TypeManager.h"
#include "Managers/TypeManagerError.h"
#include "Platform/Desktop/Pasteboard.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Input/InputPlatform.h"
#include "Platform/X11/X11DesktopPlatform.h"
#include "Platform/X11/X11InputPlatform.h"
#include "Platform/X11/X11SelectionReader.h"
#include "doubles/TestAccessibility.h"
#include "doubles/TestSyntheticEvents.h"

#include "TestEnvironment.h"
#include "doubles/TestInputPlatform.h"
#include "support/ForeignClipboardOwner.h"
#include "support/WindowProbe.h"
#include "support/Xdotool.h"
#include "support/ZenityEntry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <signal.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

const QString kGrinning = QString::fromUcs4(U"\U0001F600", 1);

Emoji grinningFace() {
    Emoji emoji;
    emoji.codepoint = QStringLiteral("1f600");
    emoji.character = kGrinning;
    emoji.name = QStringLiteral("grinning face");
    return emoji;
}

// Return makes the dialog print its field and end.
std::optional<QString> pressReturn(ZenityEntry& zenity) {
    if (!Xdotool::key({QStringLiteral("Return")}))
        return std::nullopt;
    return zenity.waitForOutput();
}

struct Attempt {
    std::optional<bool> success;
    // What the clipboard held when the completion ran.
    std::optional<QString> clipboardAtCompletion;
    qint64 completedAfterMs = -1;
};

// An application in front that pastes (reads the clipboard through its own window) when told.
class PastingApplication {
public:
    // `readsOnAnotherConnection`: its reads come from another X client of the same process.
    explicit PastingApplication(bool readsOnAnotherConnection = false,
                                const QString& className = QStringLiteral("Mq_clipboard_reader")) {
        QStringList arguments{"--class", className};
        if (readsOnAnotherConnection)
            arguments.append("--second-connection");
        process.start(QStringLiteral(MQ_BINARY_DIR "/bin/mq_clipboard_reader"), arguments);
        ready =
            process.waitForReadyRead(5000) && process.readLine() == "ready\n" &&
            QTest::qWaitFor([className] {
                return WindowProbe::classNameOf(WindowProbe::focusedActiveWindow()) == className;
            });
    }
    ~PastingApplication() {
        process.closeWriteChannel();
        if (!process.waitForFinished(2000))
            process.kill();
        process.waitForFinished();
    }
    bool isReady() const { return ready; }
    void pasteAfter(int ms) { tellAfter(ms, "read\n"); }
    // Asks which types the clipboard has, as applications that look at each new one do.
    void lookAfter(int ms) { tellAfter(ms, "look\n"); }
    // What the last paste got.
    std::optional<QString> pasted() {
        while (QTest::qWaitFor([this] { return process.canReadLine(); }, 3000)) {
            const QByteArray line = process.readLine().chopped(1);
            if (line != "looked")
                return QString::fromUtf8(line);
        }
        return std::nullopt;
    }

private:
    void tellAfter(int ms, const char* command) {
        QTimer::singleShot(ms, &process, [this, command] { process.write(command); });
    }

    QProcess process;
    bool ready = false;
};

// A clipboard bridge's pace: a hundred types, each handed out 300 ms after it is asked for.
bool startSlowOwner(QProcess& owner, const QProcessEnvironment& environment) {
    owner.setProcessEnvironment(environment);
    owner.start(QStringLiteral(MQ_BINARY_DIR "/bin/mq_slow_clipboard_owner"), {"100", "300"});
    return owner.waitForReadyRead(5000) && owner.readLine() == "ready\n";
}

// The longest time the main thread went without turning its event loop, from now on.
class StallMeter {
public:
    StallMeter() {
        sinceTick.start();
        QObject::connect(&ticker, &QTimer::timeout,
                         [this] { longest = std::max(longest, sinceTick.restart()); });
        ticker.start(5);
    }
    qint64 longestMs() const { return longest; }

private:
    QTimer ticker;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
};

} // namespace

class TestTypeManager : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void storesTheUsersApplicationNeverThePicker();
    void typesIntoTheFrontmostApplication_data();
    void typesIntoTheFrontmostApplication();
    void targetApplicationWinsOverTheFrontmostOne();
    void withoutTrustTypingFailsAndTheEarlierTextReturns();
    void restorationWaitsForTheTargetsRead_data();
    void restorationWaitsForTheTargetsRead();
    void aPasteTheTargetNeverReadsIsNoSuccess_data();
    void aPasteTheTargetNeverReadsIsNoSuccess();
    void thePasteKeyWaitsOnlyForApplicationsThatLook_data();
    void thePasteKeyWaitsOnlyForApplicationsThatLook();
    void clipboardThatCannotBeSavedIsLeftAlone_data();
    void clipboardThatCannotBeSavedIsLeftAlone();
    void textWithControlCharactersIsNeverSent_data();
    void textWithControlCharactersIsNeverSent();
    void aSlowClipboardOwnerHoldsNothingUpForLong();
    void aServerThatDiesDuringTheSaveIsAFailure();

private:
    // Test keys, with or without trust; the keys posted are recorded.
    TestSyntheticEvents& useTestKeys(bool trusted);
    // Starts an attempt and waits for its completion.
    Attempt type(const std::optional<Emoji>& emoji, DismissibleWindow* window);
    qint64 msUntilLine(const QString& line);
    // Runs `action` once, as soon as the paste keys have been posted.
    void onPastePosted(std::function<void()> action);
    // "earlier" on the clipboard and `target` in front; once the paste keys are out, a
    // clipboard manager copies at once where asked and the target pastes after `readAfterMs`
    // (never when negative). False when the stage could not be set.
    bool pasteIntoTargetAfter(ForeignClipboardOwner& earlier, PastingApplication& target,
                              bool managerReadsAtOnce, int readAfterMs);
    QStringList notificationNames() const;

    QStringList lines;
    QList<qint64> lineTimes;
    QElapsedTimer clock;
    QList<Notification> notifications;
    std::unique_ptr<QObject> observerContext;
    TypeManager& manager = TypeManager::shared();
};

void TestTypeManager::initTestCase() {
    DesktopPlatform::install(X11DesktopPlatform::create());
}

void TestTypeManager::init() {
    InputPlatform::install(X11InputPlatform::create());
    lines.clear();
    lineTimes.clear();
    notifications.clear();
    clock.start();
    Log::setSink([this](const QString& line) {
        lines.append(line);
        lineTimes.append(clock.elapsed());
    });
    observerContext = std::make_unique<QObject>();
    NotificationCenter::defaultCenter().addObserver(
        {}, observerContext.get(), [this](const Notification& notification) {
            if (notification.name.startsWith(QStringLiteral("TypeManager.")))
                notifications.append(notification);
        });
}

void TestTypeManager::cleanup() {
    observerContext.reset();
    Log::setSink({});
    InputPlatform::uninstall();
}

Attempt TestTypeManager::type(const std::optional<Emoji>& emoji, DismissibleWindow* window) {
    auto attempt = std::make_shared<Attempt>();
    QElapsedTimer sinceCall;
    sinceCall.start();
    manager.typeCharacter(kGrinning, emoji, window, [attempt, sinceCall](bool success) {
        // Twice would overwrite a first answer; the check below sees only one.
        QVERIFY(!attempt->success);
        attempt->success = success;
        attempt->clipboardAtCompletion = Pasteboard::general().string();
        attempt->completedAfterMs = sinceCall.elapsed();
    });
    [&] { QTRY_VERIFY(attempt->success.has_value()); }();
    return *attempt;
}

void TestTypeManager::onPastePosted(std::function<void()> action) {
    Log::setSink([this, action = std::move(action)](const QString& line) mutable {
        lines.append(line);
        lineTimes.append(clock.elapsed());
        if (line == QStringLiteral("TypeManager: simulatePaste returned true") && action)
            std::exchange(action, {})();
    });
}

bool TestTypeManager::pasteIntoTargetAfter(ForeignClipboardOwner& earlier,
                                           PastingApplication& target, bool managerReadsAtOnce,
                                           int readAfterMs) {
    useTestKeys(true);
    if (!earlier.take(QStringLiteral("UTF8_STRING"), "earlier") || !target.isReady())
        return false;
    manager.storeFrontmostApp();
    onPastePosted([&target, managerReadsAtOnce, readAfterMs] {
        // The manager sees the emoji, which it copies as such tools do.
        if (managerReadsAtOnce)
            QCOMPARE(ForeignClipboardOwner::readText(), std::optional(kGrinning.toUtf8()));
        if (readAfterMs >= 0)
            target.pasteAfter(readAfterMs);
    });
    return true;
}

qint64 TestTypeManager::msUntilLine(const QString& line) {
    if (!QTest::qWaitFor([&] { return lines.contains(line); }))
        return -1;
    return lineTimes.at(lines.indexOf(line));
}

QStringList TestTypeManager::notificationNames() const {
    QStringList names;
    for (const Notification& notification : notifications)
        names.append(notification.name);
    return names;
}

void TestTypeManager::storesTheUsersApplicationNeverThePicker() {
    ZenityEntry zenity;
    QVERIFY(zenity.isReady());
    const quint64 zenityWindow = WindowProbe::focusedActiveWindow();
    manager.storeFrontmostApp();
    QVERIFY(manager.previousFrontmostApp());
    QCOMPARE(manager.previousFrontmostApp()->window(), zenityWindow);
    QCOMPARE(lines, QStringList{"TypeManager: Stored frontmost app - " +
                                WindowProbe::nameOf(zenityWindow)});

    // Our own window in front changes nothing and says nothing.
    QWidget own;
    own.show();
    own.activateWindow();
    QTRY_COMPARE(WindowProbe::activeWindow(), quint64(own.winId()));
    manager.storeFrontmostApp();
    QVERIFY(manager.previousFrontmostApp());
    QCOMPARE(manager.previousFrontmostApp()->window(), zenityWindow);
    QCOMPARE(lines.size(), 1);
}

void TestTypeManager::typesIntoTheFrontmostApplication_data() {
    QTest::addColumn<QString>("earlierType");
    QTest::addColumn<QByteArray>("earlierData");
    QTest::addColumn<bool>("withRecord");

    QTest::newRow("earlier text comes back") << "UTF8_STRING" << QByteArray("earlier text") << true;
    QTest::newRow("empty clipboard keeps the emoji, no record")
        << QString() << QByteArray() << false;
    QTest::newRow("image comes back") << "image/png" << QByteArray("\x89PNG\r\n", 6) << true;
}

void TestTypeManager::typesIntoTheFrontmostApplication() {
    QFETCH(QString, earlierType);
    QFETCH(QByteArray, earlierData);
    QFETCH(bool, withRecord);
    const std::optional<Emoji> record =
        withRecord ? std::optional(grinningFace()) : std::optional<Emoji>();

    ZenityEntry zenity;
    QVERIFY(zenity.isReady());
    const quint64 zenityWindow = WindowProbe::focusedActiveWindow();
    const QString zenityName = WindowProbe::nameOf(zenityWindow);
    const qint64 zenityPid = WindowProbe::processOf(zenityWindow);
    ForeignClipboardOwner earlier;
    Pasteboard::general().clearContents();
    if (!earlierType.isEmpty())
        QVERIFY(earlier.take(earlierType, earlierData));
    const ForeignClipboardOwner::Offer before = ForeignClipboardOwner::offer();
    manager.storeFrontmostApp();
    // The picker as the user sees it: shown, taking every key press.
    MarblequillWindow picker;
    picker.showAtMouseLocation();
    QVERIFY(picker.keyEventInterceptor().isActive());
    lines.clear();
    lineTimes.clear();
    clock.restart();

    const Attempt attempt = type(record, &picker);

    QCOMPARE(attempt.success, std::optional(true));
    QVERIFY(!picker.isVisible());
    QVERIFY(!picker.keyEventInterceptor().isActive());
    // Hidden at once, typed after 50 ms plus the 20 ms and 10 ms pauses.
    QVERIFY2(attempt.completedAfterMs >= 80, qPrintable(QString::number(attempt.completedAfterMs)));
    QCOMPARE(attempt.clipboardAtCompletion, std::optional(kGrinning));
    // Sizes and types only: the contents may be a password.
    const QString summary = QString::number(earlierData.size()) + " bytes as " + earlierType;
    const QString restoreLine = earlierType.isEmpty()
                                    ? "TypeManager: No previous clipboard content to restore"
                                    : "TypeManager: Clipboard restored to: " + summary;
    // zenity reads at once: the restoration runs 100 ms after the paste was posted.
    const qint64 pastedAt = msUntilLine("TypeManager: simulatePaste returned true");
    const qint64 restoredAt = msUntilLine(restoreLine);
    QVERIFY2(restoredAt - pastedAt >= 99, qPrintable(QString::number(restoredAt - pastedAt)));
    QVERIFY2(restoredAt - pastedAt < 300, qPrintable(QString::number(restoredAt - pastedAt)));
    if (earlierType.isEmpty())
        QCOMPARE(ForeignClipboardOwner::readText(), std::optional(kGrinning.toUtf8()));
    else
        QCOMPARE(ForeignClipboardOwner::offer(), before);
    QCOMPARE(pressReturn(zenity), std::optional(kGrinning));

    const QString saved = earlierType.isEmpty() ? QStringLiteral("'(nil)'") : summary;
    const QStringList expected{
        "TypeManager: performTyping called for '" + kGrinning + "'",
        "TypeManager: Activating previous frontmost app: " + zenityName +
            " (PID: " + QString::number(zenityPid) + ")",
        "TypeManager: App activation returned: true (using activateIgnoringOtherApps)",
        "TypeManager: Waited 20ms for app activation",
        "TypeManager: typeUsingClipboard called with '" + kGrinning + "'",
        "TypeManager: Saved clipboard contents: " + saved,
        "TypeManager: Set clipboard to emoji successfully",
        "TypeManager: Verified clipboard now contains: '" + kGrinning + "'",
        "TypeManager: About to simulate paste...",
        "TypeManager: Accessibility trusted = true",
        "TypeManager: Created XTEST event source successfully",
        "TypeManager: Created keyDown event with Command modifier",
        "TypeManager: Created keyUp event with Command modifier",
        "TypeManager: Posting keyDown event to XTEST...",
        "TypeManager: Posting keyUp event to XTEST...",
        "TypeManager: Events posted successfully (with 10ms gap between keyDown/keyUp)",
        "TypeManager: simulatePaste returned true",
        "TypeManager: Typed '" + kGrinning + "' (" + (withRecord ? "grinning face" : "unknown") +
            ")",
        "TypeManager: Restoring original clipboard contents...",
        restoreLine};
    QCOMPARE(lines, expected);

    if (!withRecord) {
        QVERIFY(notifications.isEmpty());
        return;
    }
    QCOMPARE(notificationNames(), (QStringList{TypeManager::willTypeEmojiNotification,
                                               TypeManager::didTypeEmojiNotification}));
    for (const Notification& notification : notifications) {
        QCOMPARE(notification.object, &manager);
        QCOMPARE(notification.userInfo.value("emoji").value<Emoji>().codepoint, "1f600");
    }
}

void TestTypeManager::targetApplicationWinsOverTheFrontmostOne() {
    ZenityEntry target;
    QVERIFY(target.isReady());
    const quint64 targetWindow = WindowProbe::focusedActiveWindow();
    const QString targetLine =
        "TypeManager: Activating target app: " + WindowProbe::nameOf(targetWindow) +
        " (PID: " + QString::number(WindowProbe::processOf(targetWindow)) + ")";
    ZenityEntry frontmost;
    QVERIFY(frontmost.isReady());
    const quint64 frontmostWindow = WindowProbe::focusedActiveWindow();
    // The first running application of that class, the older dialog.
    manager.setTargetApp(ZenityEntry::windowClass());
    manager.storeFrontmostApp();
    QVERIFY(manager.targetApp());
    QCOMPARE(manager.targetApp()->window(), targetWindow);
    QVERIFY(manager.previousFrontmostApp());
    QCOMPARE(manager.previousFrontmostApp()->window(), frontmostWindow);

    QCOMPARE(type(grinningFace(), nullptr).success, std::optional(true));

    QVERIFY(lines.contains(targetLine));
    QCOMPARE(pressReturn(target), std::optional(kGrinning));
    QTRY_COMPARE(WindowProbe::activeWindow(), frontmostWindow);
    QCOMPARE(pressReturn(frontmost), std::optional(QString()));

    // An unknown identifier clears the target for good.
    manager.setTargetApp(QStringLiteral("org.example.Absent"));
    QCOMPARE(manager.targetApp(), std::nullopt);
    QCOMPARE(lines.last(), "[TypeManager] Warning: Could not find running app with bundle ID: "
                           "org.example.Absent");
}

TestSyntheticEvents& TestTypeManager::useTestKeys(bool trusted) {
    InputPlatform::install(TestInputPlatform::create());
    static_cast<TestAccessibility&>(InputPlatform::current().accessibility()).setTrusted(trusted);
    return static_cast<TestSyntheticEvents&>(InputPlatform::current().syntheticEvents());
}

void TestTypeManager::withoutTrustTypingFailsAndTheEarlierTextReturns() {
    TestSyntheticEvents& keys = useTestKeys(false);
    ZenityEntry zenity;
    QVERIFY(zenity.isReady());
    ForeignClipboardOwner earlier;
    QVERIFY(earlier.take(QStringLiteral("UTF8_STRING"), "kept"));
    manager.storeFrontmostApp();

    const Attempt attempt = type(grinningFace(), nullptr);

    QCOMPARE(attempt.success, std::optional(false));
    QVERIFY(keys.postedKeys().empty());
    // The emoji stays until the restoration puts the earlier text back.
    QCOMPARE(attempt.clipboardAtCompletion, std::optional(kGrinning));
    QVERIFY(msUntilLine("TypeManager: Clipboard restored to: 4 bytes as UTF8_STRING") > 0);
    QCOMPARE(ForeignClipboardOwner::readText(), std::optional(QByteArray("kept")));
    QVERIFY(lines.contains("TypeManager: WARNING - Accessibility permissions not granted!"));
    QVERIFY(lines.contains("TypeManager: Failed to type '" + kGrinning + "'"));

    QCOMPARE(notificationNames(), (QStringList{TypeManager::willTypeEmojiNotification,
                                               TypeManager::typingFailedNotification}));
    const auto error = notifications.last().userInfo.value("error").value<TypeManagerError>();
    QCOMPARE(error.kind(), TypeManagerError::Kind::EventPostingFailed);
    QCOMPARE(error.description(), QStringLiteral("Failed to post keyboard event"));
    QCOMPARE(pressReturn(zenity), std::optional(QString()));
}

void TestTypeManager::restorationWaitsForTheTargetsRead_data() {
    QTest::addColumn<int>("readAfterMs");
    QTest::addColumn<bool>("managerReadsAtOnce");
    QTest::addColumn<int>("earliestRestoreMs");
    QTest::addColumn<int>("latestRestoreMs");
    QTest::addColumn<bool>("readsOnAnotherConnection");
    QTest::newRow("read at once") << 20 << false << 100 << 250 << false;
    QTest::newRow("slow application") << 400 << false << 400 << 550 << false;
    // The manager's read is not the target's: the earlier text must not come back before it.
    QTest::newRow("slow application, clipboard manager at once")
        << 400 << true << 400 << 550 << false;
    QTest::newRow("read on another connection of the application's")
        << 20 << true << 100 << 250 << true;
}

// The target is played by an application that pastes when the test tells it to; it must get
// the emoji, and the earlier text comes back only after that.
void TestTypeManager::restorationWaitsForTheTargetsRead() {
    QFETCH(int, readAfterMs);
    QFETCH(bool, managerReadsAtOnce);
    QFETCH(int, earliestRestoreMs);
    QFETCH(int, latestRestoreMs);
    QFETCH(bool, readsOnAnotherConnection);
    ForeignClipboardOwner earlier;
    PastingApplication target(readsOnAnotherConnection);
    QVERIFY(pasteIntoTargetAfter(earlier, target, managerReadsAtOnce, readAfterMs));

    QCOMPARE(type(grinningFace(), nullptr).success, std::optional(true));

    const qint64 pastedAt = msUntilLine("TypeManager: simulatePaste returned true");
    const qint64 restoredAt =
        msUntilLine("TypeManager: Clipboard restored to: 7 bytes as UTF8_STRING");
    QCOMPARE(target.pasted(), std::optional(kGrinning));
    const qint64 waited = restoredAt - pastedAt;
    QVERIFY2(waited >= earliestRestoreMs && waited <= latestRestoreMs,
             qPrintable(QString::number(waited)));
    QCOMPARE(ForeignClipboardOwner::readText(), std::optional(QByteArray("earlier")));
}

void TestTypeManager::aPasteTheTargetNeverReadsIsNoSuccess_data() {
    QTest::addColumn<bool>("managerReadsAtOnce");
    QTest::newRow("nobody reads") << false;
    QTest::newRow("only a clipboard manager reads") << true;
}

// The paste did not take: the user is told, and the emoji stays on the clipboard to paste by
// hand.
void TestTypeManager::aPasteTheTargetNeverReadsIsNoSuccess() {
    QFETCH(bool, managerReadsAtOnce);
    ForeignClipboardOwner earlier;
    PastingApplication target;
    QVERIFY(pasteIntoTargetAfter(earlier, target, managerReadsAtOnce, -1));

    const Attempt attempt = type(grinningFace(), nullptr);

    QCOMPARE(attempt.success, std::optional(false));
    QVERIFY2(attempt.completedAfterMs >= 1000 && attempt.completedAfterMs < 1300,
             qPrintable(QString::number(attempt.completedAfterMs)));
    QCOMPARE(attempt.clipboardAtCompletion, std::optional(kGrinning));
    QVERIFY(lines.contains("TypeManager: The application did not read the clipboard: the emoji "
                           "stays on it, in place of 7 bytes as UTF8_STRING"));
    QVERIFY(!lines.contains("TypeManager: Typed '" + kGrinning + "' (grinning face)"));
    QCOMPARE(notificationNames(), (QStringList{TypeManager::willTypeEmojiNotification,
                                               TypeManager::typingFailedNotification}));
    // Pasted by hand later, it is still the emoji.
    target.pasteAfter(0);
    QCOMPARE(target.pasted(), std::optional(kGrinning));
}

void TestTypeManager::thePasteKeyWaitsOnlyForApplicationsThatLook_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("lookAfterMs");
    // For each paste in a row, whether the target reads it, and whether the key waited.
    QTest::addColumn<QList<bool>>("reads");
    QTest::addColumn<QList<bool>>("waits");
    QTest::newRow("never looks: only the first paste waits")
        << "Mq_never_looks" << -1 << QList<bool>{true, true} << QList<bool>{true, false};
    QTest::newRow("looks at once: its look ends the wait")
        << "Mq_looks_at_once" << 0 << QList<bool>{true, true} << QList<bool>{false, false};
    QTest::newRow("after a paste it did not read, the key waits again")
        << "Mq_missed_a_paste" << -1 << QList<bool>{true, false, true}
        << QList<bool>{true, false, true};
}

// Pastes in a row into the same application; a wait is the 100 ms between the emoji on the
// clipboard and the paste key given to an application's look.
void TestTypeManager::thePasteKeyWaitsOnlyForApplicationsThatLook() {
    QFETCH(QString, className);
    QFETCH(int, lookAfterMs);
    QFETCH(QList<bool>, reads);
    QFETCH(QList<bool>, waits);
    ForeignClipboardOwner earlier;
    PastingApplication target(false, className);
    QVERIFY(target.isReady());
    useTestKeys(true);
    manager.storeFrontmostApp();
    bool readsThisOne = true;
    Log::setSink([&](const QString& line) {
        lines.append(line);
        lineTimes.append(clock.elapsed());
        if (line == QStringLiteral("TypeManager: Set clipboard to emoji successfully") &&
            lookAfterMs >= 0)
            target.lookAfter(lookAfterMs);
        if (line == QStringLiteral("TypeManager: simulatePaste returned true") && readsThisOne)
            target.pasteAfter(20);
    });
    QList<bool> waited;
    for (const bool read : reads) {
        QVERIFY(earlier.take(QStringLiteral("UTF8_STRING"), "earlier"));
        readsThisOne = read;
        lines.clear();
        lineTimes.clear();
        QCOMPARE(type(grinningFace(), nullptr).success, std::optional(read));
        const qint64 wait = msUntilLine("TypeManager: About to simulate paste...") -
                            msUntilLine("TypeManager: Set clipboard to emoji successfully");
        QVERIFY2(wait < 60 || wait >= 95, qPrintable(QString::number(wait)));
        waited.append(wait >= 95);
        if (read) {
            QCOMPARE(target.pasted(), std::optional(kGrinning));
            QTRY_COMPARE(ForeignClipboardOwner::readText(), std::optional(QByteArray("earlier")));
        }
    }
    QCOMPARE(waited, waits);
}

void TestTypeManager::clipboardThatCannotBeSavedIsLeftAlone_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("ownerFrozen");
    QTest::addColumn<QString>("reason");
    QTest::newRow("too large") << QByteArray(TypeManager::savedClipboardLimit + 1, 'x') << false
                               << "The clipboard holds more than can be saved (at most 32 MiB "
                                  "is saved)";
    QTest::newRow("owner not answering") << QByteArray("\x89PNG", 4) << true
                                         << "The clipboard's owner did not hand out its contents";
}

void TestTypeManager::clipboardThatCannotBeSavedIsLeftAlone() {
    QFETCH(QByteArray, data);
    QFETCH(bool, ownerFrozen);
    QFETCH(QString, reason);
    TestSyntheticEvents& keys = useTestKeys(true);
    ForeignClipboardOwner earlier;
    QVERIFY(earlier.take(QStringLiteral("image/png"), data));
    if (ownerFrozen)
        QVERIFY(kill(pid_t(earlier.processId()), SIGSTOP) == 0);

    const Attempt attempt = type(grinningFace(), nullptr);

    if (ownerFrozen)
        kill(pid_t(earlier.processId()), SIGCONT);
    // Typed all the same, key by key.
    QCOMPARE(attempt.success, std::optional(true));
    QVERIFY(keys.postedKeys().empty());
    QCOMPARE(keys.typedTexts(), QStringList{kGrinning});
    QVERIFY(lines.contains("TypeManager: Clipboard left alone: " + reason));
    QVERIFY(!lines.contains("TypeManager: Set clipboard to emoji successfully"));
    // xclip, once resumed, ends on the answers to a reader that gave up: no check after that.
    // Too large, it was still handed out whole to the next application that asked.
    if (!ownerFrozen) {
        QVERIFY(earlier.ownsClipboard());
        QCOMPARE(ForeignClipboardOwner::targets(), (QList<QByteArray>{"TARGETS", "image/png"}));
        QCOMPARE(ForeignClipboardOwner::offer().data.value("image/png").size(), data.size());
    }
}

void TestTypeManager::textWithControlCharactersIsNeverSent_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("a command after the emoji") << kGrinning + "\necho INJECTED > FILE\n";
    QTest::newRow("carriage return") << kGrinning + "\r";
    QTest::newRow("escape sequence") << "\x1b[2J" + kGrinning;
    QTest::newRow("line separator") << kGrinning + "\u2028";
}

void TestTypeManager::textWithControlCharactersIsNeverSent() {
    QFETCH(QString, text);
    TestSyntheticEvents& keys = useTestKeys(true);
    ForeignClipboardOwner earlier;
    QVERIFY(earlier.take(QStringLiteral("UTF8_STRING"), "kept"));
    std::optional<bool> success;

    manager.typeCharacter(text, grinningFace(), nullptr,
                          [&success](bool typed) { success = typed; });

    QTRY_VERIFY(success.has_value());
    QCOMPARE(success, std::optional(false));
    QVERIFY(keys.typedTexts().isEmpty());
    QVERIFY(keys.postedKeys().empty());
    QCOMPARE(ForeignClipboardOwner::readText(), std::optional(QByteArray("kept")));
    QCOMPARE(notificationNames(), (QStringList{TypeManager::willTypeEmojiNotification,
                                               TypeManager::typingFailedNotification}));
}

void TestTypeManager::aSlowClipboardOwnerHoldsNothingUpForLong() {
    ZenityEntry zenity;
    QVERIFY(zenity.isReady());
    QProcess owner;
    QVERIFY(startSlowOwner(owner, QProcessEnvironment::systemEnvironment()));
    manager.storeFrontmostApp();
    QElapsedTimer sinceCall;
    sinceCall.start();
    const StallMeter stalls;
    std::optional<bool> success;
    qint64 completedAfterMs = 0;
    qint64 longestStallMs = 0;

    manager.typeCharacter(kGrinning, grinningFace(), nullptr, [&](bool typed) {
        success = typed;
        completedAfterMs = sinceCall.elapsed();
        longestStallMs = stalls.longestMs();
    });

    QTRY_VERIFY(success.has_value());
    QCOMPARE(success, std::optional(true));
    // The save's second, the typing delay and the keys.
    QVERIFY2(completedAfterMs < 1500, qPrintable(QString::number(completedAfterMs)));
    QVERIFY2(longestStallMs < 100, qPrintable(QString::number(longestStallMs)));
    QVERIFY(lines.contains("TypeManager: Clipboard left alone: The clipboard's owner was too slow "
                           "to hand out its contents"));
    QVERIFY(lines.contains("TypeManager: Typing '" + kGrinning + "' as key strokes"));
    QCOMPARE(pressReturn(zenity), std::optional(kGrinning));
    QCOMPARE(owner.state(), QProcess::Running);
    owner.kill();
    owner.waitForFinished();
}

// The whole session's X server, not only the picker's own display: the picker's connections
// break while the clipboard is being saved.
void TestTypeManager::aServerThatDiesDuringTheSaveIsAFailure() {
    QProcess server;
    server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
    QVERIFY(server.waitForReadyRead(10000));
    const QByteArray display = ":" + server.readLine().trimmed();
    DesktopPlatform::install(X11DesktopPlatform::create(display));
    InputPlatform::install(X11InputPlatform::create(display));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    QProcess owner;
    QVERIFY(startSlowOwner(owner, environment));

    auto attempt = std::make_shared<Attempt>();
    manager.typeCharacter(kGrinning, grinningFace(), nullptr,
                          [attempt](bool success) { attempt->success = success; });
    QVERIFY(QTest::qWaitFor([&] {
        return lines.contains("TypeManager: typeUsingClipboard called with '" + kGrinning + "'");
    }));
    server.kill();
    server.waitForFinished();
    QTRY_VERIFY(attempt->success.has_value());

    QCOMPARE(attempt->success, std::optional(false));
    QVERIFY(lines.contains("TypeManager: Failed to type '" + kGrinning + "'"));
    QVERIFY(!lines.contains("TypeManager: Typed '" + kGrinning + "' (grinning face)"));
    QCOMPARE(notificationNames(), (QStringList{TypeManager::willTypeEmojiNotification,
                                               TypeManager::typingFailedNotification}));
    owner.waitForFinished();
    DesktopPlatform::install(X11DesktopPlatform::create());
}

MQ_TEST_MAIN(TestTypeManager)
#include "tst_TypeManager.moc"
