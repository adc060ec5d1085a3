// The applications of a real X session (Xvfb with openbox, and Xvfb alone) as the workspace
// sees them, with zenity dialogs as the user's applications.
#include "Platform/X11/X11DesktopPlatform.h"

#include "TestEnvironment.h"
#include "support/ExternalTool.h"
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

// The class name of WM_CLASS as xprop prints it: WM_CLASS(STRING) = "zenity", "Zenity".
QString classNameOf(quint64 window) {
    const QString line = QString::fromUtf8(ExternalTool::output(
        QStringLiteral("xprop"),
        {QStringLiteral("-id"), QString::number(window), QStringLiteral("WM_CLASS")}));
    return line.section(QLatin1Char('"'), 3, 3);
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
    QVERIFY(zenity.start());

    const std::optional<RunningApplication> frontmost = workspace().frontmostApplication();
    QVERIFY(frontmost);
    QCOMPARE(frontmost->window(), zenity.window());
    QCOMPARE(frontmost->processIdentifier(), zenity.pid());
    QCOMPARE(frontmost->bundleIdentifier(), std::optional(classNameOf(zenity.window())));
    QCOMPARE(frontmost->bundleIdentifier(), std::optional(QStringLiteral("Zenity")));
    // The title stands for the application's name.
    QCOMPARE(frontmost->localizedName(), std::optional(QStringLiteral("Typing target")));
}

void TestWorkspace::runningApplicationsListEachOnceOldestFirst() {
    ZenityEntry older;
    QVERIFY(older.start());
    ZenityEntry newer;
    QVERIFY(newer.start());

    const std::vector<RunningApplication> apps =
        withIdentifier(workspace().runningApplications(), QStringLiteral("Zenity"));
    QCOMPARE(apps.size(), size_t(2));
    QCOMPARE(apps.at(0).processIdentifier(), older.pid());
    QCOMPARE(apps.at(0).window(), older.window());
    QCOMPARE(apps.at(1).processIdentifier(), newer.pid());
}

void TestWorkspace::activationBringsAnApplicationToTheFront() {
    ZenityEntry older;
    QVERIFY(older.start());
    ZenityEntry newer;
    QVERIFY(newer.start());
    const RunningApplication target =
        withIdentifier(workspace().runningApplications(), QStringLiteral("Zenity")).front();

    QVERIFY(workspace().activate(target, Workspace::ActivateIgnoringOtherApps));

    QTRY_COMPARE(ExternalTool::output(QStringLiteral("xdotool"), {"getactivewindow"}).toULongLong(),
                 older.window());
    QCOMPARE(workspace().frontmostApplication()->processIdentifier(), older.pid());
    // The keyboard follows: typed text lands in the activated dialog.
    ExternalTool::run(QStringLiteral("xdotool"), {"type", "older"});
    QCOMPARE(older.pressReturnAndReadOutput(), QByteArray("older"));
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
        QVERIFY(zenity.start());
        stored = workspace().frontmostApplication();
        QVERIFY(stored);
        QVERIFY(workspace().activate(*stored, Workspace::ActivateIgnoringOtherApps));
    }
    // The server destroys the window once its client is gone.
    QTRY_VERIFY(ExternalTool::run(QStringLiteral("xdotool"),
                                  {"getwindowname", QString::number(stored->window())})
                    .exitCode != 0);
    QVERIFY(!workspace().activate(*stored, Workspace::ActivateIgnoringOtherApps));
}

void TestWorkspace::withoutWindowManagerTheInputFocusDecides() {
    BareXServer server;
    QVERIFY(server.start());
    std::unique_ptr<DesktopPlatform> bare = X11DesktopPlatform::create(server.name());
    QProcess zenity;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.name()));
    zenity.setProcessEnvironment(environment);
    zenity.start(QStringLiteral("zenity"), {QStringLiteral("--entry")});
    auto zenityWindow = [&] {
        return withIdentifier(bare->workspace().runningApplications(), QStringLiteral("Zenity"));
    };
    QTRY_COMPARE_WITH_TIMEOUT(zenityWindow().size(), size_t(1), 10000);
    const RunningApplication app = zenityWindow().front();
    QCOMPARE(app.processIdentifier(), zenity.processId());
    // Nobody gives a new window the focus without a window manager.
    QCOMPARE(bare->workspace().frontmostApplication(), std::nullopt);

    QVERIFY(bare->workspace().activate(app, Workspace::ActivateIgnoringOtherApps));

    QCOMPARE(bare->workspace().frontmostApplication(), std::optional(app));
    zenity.kill();
    zenity.waitForFinished();
}

MQ_TEST_MAIN(TestWorkspace)
#include "tst_Workspace.moc"
