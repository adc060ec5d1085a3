// What the picker makes of the reports of its script inside KWin, sent here by a client that
// owns org.kde.KWin on a bus of the test's own, and by one that does not.
#include "TestEnvironment.h"

#include "Platform/Wayland/KWinWindowList.h"
#include "support/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

const QString kOwnAppId = QStringLiteral("marblequill");
const QString kKWinError = QStringLiteral("TypeError: Property 'clientList' of object "
                                          "KWin::QtScriptWorkspaceWrapper is not a function");

// The list on a thread of its own, as the picker has it, reachable on the bus; a client as
// KWin and a client as anyone else.
class ReportedWindows {
public:
    explicit ReportedWindows(KWinWindowList::FirstReportHandler onFirstReport = {})
        : bus(folder.path())
        , list(std::make_unique<KWinWindowList>(kOwnAppId, std::move(onFirstReport))) {
        list->moveToThread(&thread);
        thread.start();
        picker = connect(QStringLiteral("picker"));
        picker.registerObject(KWinWindowList::path, list.get(),
                              QDBusConnection::ExportScriptableSlots);
        kwin = connect(QStringLiteral("kwin"));
        kwin.registerService(QStringLiteral("org.kde.KWin"));
        stranger = connect(QStringLiteral("stranger"));
    }

    ~ReportedWindows() {
        picker.unregisterObject(KWinWindowList::path);
        thread.quit();
        thread.wait();
        for (const QString& name :
             {QStringLiteral("picker"), QStringLiteral("kwin"), QStringLiteral("stranger")})
            QDBusConnection::disconnectFromBus(name);
    }

    KWinWindowList& windows() { return *list; }

    // A window as the script reports it: id, resource class, caption, pid.
    QVariantList window(const QString& id, const QString& resourceClass, int pid) {
        return {id, resourceClass, QStringLiteral("%1 window").arg(resourceClass),
                QString::number(pid)};
    }

    QDBusMessage fromKWin(const QString& method, const QVariantList& arguments = {}) {
        return call(kwin, method, arguments);
    }
    QDBusMessage fromStranger(const QString& method, const QVariantList& arguments = {}) {
        return call(stranger, method, arguments);
    }

private:
    QDBusConnection connect(const QString& name) {
        return QDBusConnection::connectToBus(bus.address(), name);
    }

    QDBusMessage call(QDBusConnection& from, const QString& method, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            picker.baseService(), KWinWindowList::path, KWinWindowList::interface, method);
        message.setArguments(arguments);
        return from.call(message, QDBus::Block, 3000);
    }

    QTemporaryDir folder;
    PrivateSessionBus bus;
    QThread thread;
    std::unique_ptr<KWinWindowList> list;
    QDBusConnection picker{QString()};
    QDBusConnection kwin{QString()};
    QDBusConnection stranger{QString()};
};

std::optional<QString> frontmostClass(KWinWindowList& windows) {
    const std::optional<RunningApplication> frontmost = windows.lastForeignActive();
    return frontmost ? frontmost->bundleIdentifier() : std::nullopt;
}

} // namespace

class TestKWinWindowList : public QObject {
    Q_OBJECT

private slots:
    void frontmostIsTheLastActiveWindowNotOurs();
    void applicationsOnceEachByTheirLatestWindow();
    void othersThanKWinAreIgnored();
    void firstReportSaysWhetherTheScriptRuns_data();
    void firstReportSaysWhetherTheScriptRuns();
};

// Our panel coming to the front leaves the frontmost application as it was; a window that
// closes is no longer in front.
void TestKWinWindowList::frontmostIsTheLastActiveWindowNotOurs() {
    ReportedWindows reported;
    QVERIFY(reported
                .fromKWin(QStringLiteral("windowAdded"),
                          reported.window(QStringLiteral("{a}"), QStringLiteral("zenity"), 10))
                .type() == QDBusMessage::ReplyMessage);
    reported.fromKWin(QStringLiteral("windowsListed"));
    QCOMPARE(reported.windows().waitForFirstReport(std::chrono::milliseconds(0)).reporting,
             KWinWindowList::Reporting::listed);
    QCOMPARE(frontmostClass(reported.windows()), std::nullopt);

    reported.fromKWin(QStringLiteral("windowActivated"),
                      reported.window(QStringLiteral("{b}"), QStringLiteral("foot"), 11));
    QCOMPARE(frontmostClass(reported.windows()), QStringLiteral("foot"));
    QCOMPARE(reported.windows().lastForeignActive()->processIdentifier(), 11);
    reported.fromKWin(QStringLiteral("windowActivated"),
                      reported.window(QStringLiteral("{c}"), kOwnAppId, 12));
    QVERIFY(reported.windows().isOwnWindowActive());
    QCOMPARE(frontmostClass(reported.windows()), QStringLiteral("foot"));

    reported.fromKWin(QStringLiteral("windowRemoved"), {QStringLiteral("{b}")});
    QCOMPARE(frontmostClass(reported.windows()), std::nullopt);
}

// An application with two windows is listed once, in the place of its first window, and stands
// for the window of its that was active last.
void TestKWinWindowList::applicationsOnceEachByTheirLatestWindow() {
    ReportedWindows reported;
    reported.fromKWin(QStringLiteral("windowAdded"),
                      reported.window(QStringLiteral("{first}"), QStringLiteral("foot"), 20));
    reported.fromKWin(QStringLiteral("windowAdded"),
                      reported.window(QStringLiteral("{entry}"), QStringLiteral("zenity"), 21));
    reported.fromKWin(QStringLiteral("windowAdded"),
                      reported.window(QStringLiteral("{second}"), QStringLiteral("foot"), 20));
    reported.fromKWin(QStringLiteral("windowActivated"),
                      reported.window(QStringLiteral("{second}"), QStringLiteral("foot"), 20));

    const std::vector<RunningApplication> applications = reported.windows().applications();
    QCOMPARE(applications.size(), size_t(2));
    QCOMPARE(applications[0].bundleIdentifier(), QStringLiteral("foot"));
    QCOMPARE(reported.windows().idOf(applications[0]), QStringLiteral("{second}"));
    QCOMPARE(applications[1].bundleIdentifier(), QStringLiteral("zenity"));
}

// Anyone on the bus may call: what does not come from KWin's connection changes nothing and
// learns nothing, not even the window to activate.
void TestKWinWindowList::othersThanKWinAreIgnored() {
    ReportedWindows reported;
    reported.fromKWin(QStringLiteral("windowActivated"),
                      reported.window(QStringLiteral("{entry}"), QStringLiteral("zenity"), 30));
    reported.windows().requestActivation(QStringLiteral("{entry}"));

    reported.fromStranger(QStringLiteral("windowActivated"),
                          reported.window(QStringLiteral("{x}"), QStringLiteral("foot"), 31));
    reported.fromStranger(QStringLiteral("windowRemoved"), {QStringLiteral("{entry}")});
    const QDBusMessage asked = reported.fromStranger(QStringLiteral("windowToActivate"));

    QCOMPARE(frontmostClass(reported.windows()), QStringLiteral("zenity"));
    QCOMPARE(asked.arguments().value(0).toString(), QString());
    const QDBusMessage answered = reported.fromKWin(QStringLiteral("windowToActivate"));
    QCOMPARE(answered.arguments().value(0).toString(), QStringLiteral("{entry}"));
    // Answered once: a later run of the script activates nothing.
    QCOMPARE(reported.fromKWin(QStringLiteral("windowToActivate")).arguments().value(0).toString(),
             QString());
}

using Reporting = KWinWindowList::Reporting;
Q_DECLARE_METATYPE(Reporting)

void TestKWinWindowList::firstReportSaysWhetherTheScriptRuns_data() {
    QTest::addColumn<QStringList>("fromKWin");
    QTest::addColumn<QStringList>("fromStranger");
    QTest::addColumn<Reporting>("reporting");
    QTest::addColumn<QString>("failure");
    const QString listed = QStringLiteral("windowsListed");
    const QString failed = QStringLiteral("scriptFailed");
    QTest::newRow("listed") << QStringList{listed} << QStringList{} << Reporting::listed
                            << QString();
    QTest::newRow("failed in KWin")
        << QStringList{failed} << QStringList{} << Reporting::failed << kKWinError;
    // The first report stands: a later one changes nothing.
    QTest::newRow("failed after listing")
        << QStringList{listed, failed} << QStringList{} << Reporting::listed << QString();
    // Nothing said by KWin: the wait runs out, whatever others claim.
    QTest::newRow("only a stranger reports")
        << QStringList{} << QStringList{listed, failed} << Reporting::awaited << QString();
}

// A script that does not run through says so at once, with KWin's error, so that nothing waits
// on reports that will never come; only KWin's own word counts, and only its first.
void TestKWinWindowList::firstReportSaysWhetherTheScriptRuns() {
    QFETCH(QStringList, fromKWin);
    QFETCH(QStringList, fromStranger);
    QFETCH(Reporting, reporting);
    QFETCH(QString, failure);
    std::vector<Reporting> handled;
    ReportedWindows reported([&handled](const KWinWindowList::FirstReport& first) {
        handled.push_back(first.reporting);
    });
    const auto argumentsOf = [](const QString& method) {
        return method == QLatin1String("scriptFailed") ? QVariantList{kKWinError} : QVariantList{};
    };
    for (const QString& method : fromStranger)
        reported.fromStranger(method, argumentsOf(method));
    for (const QString& method : fromKWin)
        reported.fromKWin(method, argumentsOf(method));

    const KWinWindowList::FirstReport first =
        reported.windows().waitForFirstReport(std::chrono::milliseconds(50));
    QCOMPARE(first.reporting, reporting);
    QCOMPARE(first.failure, failure);
    const std::vector<Reporting> expected =
        reporting == Reporting::awaited ? std::vector<Reporting>{} : std::vector{reporting};
    QCOMPARE(handled, expected);
}

MQ_TEST_GUILESS_MAIN(TestKWinWindowList)
#include "tst_KWinWindowList.moc"
