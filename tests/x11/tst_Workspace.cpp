// The applications of a real X session (Xvfb with openbox, and Xvfb alone) as the workspace
// sees them, with zenity dialogs (and an xterm on the bare server) as the user's applications.
#include "Platform/X11/X11DesktopPlatform.h"

#include "TestEnvironment.h"
#include "support/WindowProbe.h"
#include "support/Xdotool.h"
#include "support/ZenityEntry.h"

#include <QApplication>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace {

std::vector<RunningApplication> withIdentifier(const std::vector<RunningApplication>& apps,
                                               const QString& identifier) {
    std::vector<RunningApplication> result;
    for (const RunningApplication& app : apps) {
        if (app.bundleIdentifier() == identifier)
            result.push_back(app);
    }
    return result;
}

// An X server of the test's own, with no window manager on it.
class BareXServer {
public:
    ~BareXServer() {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            server.waitForFinished();
        }
    }

    // Xvfb chooses a free display and prints its number on the descriptor given, here its
    // standard output, once it listens.
    bool start() {
        server.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("800x600x24"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server.waitForStarted() ||
            !QTest::qWaitFor([&] { return server.canReadLine(); }, 10000))
            return false;
        display = ':' + server.readLine().trimmed();
        return true;
    }

    QByteArray name() const { return display; }

private:
    QProcess server;
    QByteArray display;
};

} // namespace

class TestWorkspace : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void frontmostIsTheFocusedClientWithItsIdentity();
    void runningApplicationsListEachOnceOldestFirst();
    void activationBringsAnApplicationToTheFront();
    void ownWindowsCarryOwnIdentifier();
    void activatingAQuitApplicationFails();
    void withoutWindowManagerTheInputFocusDecides();

private:
    Workspace& workspace() { return platform->workspace(); }

    std::unique_ptr<DesktopPlatform> platform;
};

void TestWorkspace::init() {
    platform = X11DesktopPlatform::create();
    QVERIFY(platform);
}

void TestWorkspace::cleanup() {
    platform.reset();
}

void TestWorkspace::frontmostIsTheFocusedClientWithItsIdentity() {
    ZenityEntry zenity;
    QVERIFY(zenity.isReady());
    const quint64 window = WindowProbe::focusedActiveWindow();

    const std::optional<RunningApplication> frontmost = workspace().frontmostApplication();
    QVERIFY(frontmost);
    QCOMPARE(frontmost->window(), window);
    QCOMPARE(frontmost->processIdentifier(), WindowProbe::processOf(window));
    QCOMPARE(frontmost->bundleIdentifier(), std::optional(WindowProbe::classNameOf(window)));
    QCOMPARE(frontmost->bundleIdentifier(), std::optional(ZenityEntry::windowClass()));
    // The title stands for the application's name.
    QCOMPARE(frontmost->localizedName(), std::optional(WindowProbe::nameOf(window)));
}

void TestWorkspace::runningApplicationsListEachOnceOldestFirst() {
    ZenityEntry older;
    QVERIFY(older.isReady());
    const quint64 olderWindow = WindowProbe::focusedActiveWindow();
    ZenityEntry newer;
    QVERIFY(newer.isReady());
    const quint64 newerWindow = WindowProbe::focusedActiveWindow();

    const std::vector<RunningApplication> apps =
        withIdentifier(workspace().runningApplications(), ZenityEntry::windowClass());
    QCOMPARE(apps.size(), size_t(2));
    QCOMPARE(apps.at(0).window(), olderWindow);
    QCOMPARE(apps.at(0).processIdentifier(), WindowProbe::processOf(olderWindow));
    QCOMPARE(apps.at(1).window(), newerWindow);
    QVERIFY(apps.at(0).processIdentifier() != apps.at(1).processIdentifier());
}

void TestWorkspace::activationBringsAnApplicationToTheFront() {
    ZenityEntry older;
    QVERIFY(older.isReady());
    const quint64 olderWindow = WindowProbe::focusedActiveWindow();
    ZenityEntry newer;
    QVERIFY(newer.isReady());
    QVERIFY(WindowProbe::focusedActiveWindow() != olderWindow);
    const std::vector<RunningApplication> dialogs =
        withIdentifier(workspace().runningApplications(), ZenityEntry::windowClass());
    QCOMPARE(dialogs.size(), size_t(2));

    QVERIFY(workspace().activate(dialogs.front(), Workspace::ActivateIgnoringOtherApps));

    QTRY_COMPARE(WindowProbe::activeWindow(), olderWindow);
    QVERIFY(workspace().frontmostApplication());
    QCOMPARE(workspace().frontmostApplication()->window(), olderWindow);
    // The keyboard follows: typed text lands in the activated dialog.
    QVERIFY(Xdotool::type(QStringLiteral("older")));
    QVERIFY(Xdotool::key({QStringLiteral("Return")}));
    QCOMPARE(older.waitForOutput(), std::optional(QStringLiteral("older")));
}

void TestWorkspace::ownWindowsCarryOwnIdentifier() {
    QWidget lower;
    lower.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lower));
    QWidget upper;
    upper.show();
    upper.activateWindow();
    QTRY_VERIFY(workspace().frontmostApplication() &&
                workspace().frontmostApplication()->window() == upper.winId());

    const RunningApplication own = *workspace().frontmostApplication();
    QVERIFY(own.bundleIdentifier());
    QCOMPARE(own.bundleIdentifier(), workspace().ownBundleIdentifier());
    QCOMPARE(own.processIdentifier(), qint64(getpid()));
    // One application, whatever its number of windows, standing there with its topmost one.
    const std::vector<RunningApplication> listed =
        withIdentifier(workspace().runningApplications(), *own.bundleIdentifier());
    QCOMPARE(listed.size(), size_t(1));
    QCOMPARE(listed.front().window(), upper.winId());
}

void TestWorkspace::activatingAQuitApplicationFails() {
    std::optional<RunningApplication> stored;
    {
        ZenityEntry zenity;
        QVERIFY(zenity.isReady());
        stored = workspace().frontmostApplication();
        QVERIFY(stored);
        QVERIFY(workspace().activate(*stored, Workspace::ActivateIgnoringOtherApps));
    }
    // The server destroys the window once its client is gone.
    QTRY_VERIFY(!WindowProbe::exists(stored->window()));
    QVERIFY(!workspace().activate(*stored, Workspace::ActivateIgnoringOtherApps));
}

void TestWorkspace::withoutWindowManagerTheInputFocusDecides() {
    BareXServer server;
    QVERIFY(server.start());
    std::unique_ptr<DesktopPlatform> bare = X11DesktopPlatform::create(server.name());
    // An Xt client (xterm) leaves the input focus where it is when its window maps (a GTK 4 dialog
    // takes it).
    QProcess terminal;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.name()));
    terminal.setProcessEnvironment(environment);
    terminal.start(QStringLiteral("xterm"), {});
    auto terminalWindows = [&] {
        return withIdentifier(bare->workspace().runningApplications(), QStringLiteral("XTerm"));
    };
    QTRY_COMPARE_WITH_TIMEOUT(terminalWindows().size(), size_t(1), 10000);
    const RunningApplication app = terminalWindows().front();
    QCOMPARE(app.processIdentifier(), terminal.processId());
    // Nobody gives a new window the focus without a window manager.
    QCOMPARE(bare->workspace().frontmostApplication(), std::nullopt);

    QVERIFY(bare->workspace().activate(app, Workspace::ActivateIgnoringOtherApps));

    QCOMPARE(bare->workspace().frontmostApplication(), std::optional(app));
    terminal.kill();
    terminal.waitForFinished();
}

MQ_TEST_MAIN(TestWorkspace)
#include "tst_Workspace.moc"
