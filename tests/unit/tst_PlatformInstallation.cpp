// The platform seam fails loudly: a start-up path that forgot to install a platform aborts with
// a log line instead of typing nothing behind a stand-in, and the product's own "not available
// here" services refuse every call.
#include "Platform/Desktop/DesktopPlatform.h"
#include "Platform/Input/InputPlatform.h"
#include "doubles/TestAccessibility.h"

#include "TestEnvironment.h"

#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

#include <cstring>

namespace {

constexpr char kUseUninstalled[] = "--use-uninstalled";

// The child's whole life: one use of a platform nobody installed.
int useUninstalled(int argc, char** argv, const QByteArray& which) {
    QGuiApplication app(argc, argv);
    if (which == "input")
        InputPlatform::current();
    else
        DesktopPlatform::current();
    return 0;
}

} // namespace

class TestPlatformInstallation : public QObject {
    Q_OBJECT
private slots:
    void usingAnUninstalledPlatformAborts_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("line");
        QTest::newRow("input") << "input"
                               << "InputPlatform: used before a platform was installed";
        QTest::newRow("desktop") << "desktop"
                                 << "DesktopPlatform: used before a platform was installed";
    }
    void usingAnUninstalledPlatformAborts() {
        QFETCH(QString, which);
        QFETCH(QString, line);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {kUseUninstalled, which});
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(child.readAllStandardOutput().contains(line.toUtf8()), qPrintable(line));
    }

    void theUnavailableInputPlatformRefusesEverything() {
        auto trust = std::make_shared<TestAccessibility>();
        trust->setTrusted(true);
        InputPlatform::install(InputPlatform::createUnavailable(trust));
        InputPlatform& input = InputPlatform::current();

        std::unique_ptr<EventTap> tap = input.eventTaps().createTap(
            EventTapScope::allKeys(),
            [](InputEventType, const InputEvent&) { return EventTap::Result::pass; });
        if (tap)
            tap->setEnabled(true);
        QVERIFY(!tap || !tap->isEnabled());
        QVERIFY(!input.eventMonitor().addGlobal(InputEventMask::keyDown, [](const InputEvent&) {}));
        QVERIFY(!input.syntheticEvents().postKey(9, 0));
        QVERIFY(!input.syntheticEvents().typeText(QStringLiteral("a")));
        QVERIFY(!input.textTyping().isAvailable());
        QVERIFY(!input.textTyping().type(QStringLiteral("a")));
        InputPlatform::uninstall();
    }

    void theUnavailableDesktopHasNoApplications() {
        DesktopPlatform::install(DesktopPlatform::createUnavailable());
        Workspace& workspace = DesktopPlatform::current().workspace();
        QVERIFY(!workspace.frontmostApplication());
        QVERIFY(workspace.runningApplications().empty());
        QVERIFY(!workspace.activate(
            RunningApplication(QStringLiteral("org.example"), std::nullopt, 1, 1),
            Workspace::ActivateIgnoringOtherApps));
        QVERIFY(!DesktopPlatform::current().compositor().isActive());
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kUseUninstalled) == 0)
        return useUninstalled(argc, argv, argv[2]);
    TestEnvironment::isolate();
    QGuiApplication app(argc, argv);
    TestPlatformInstallation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PlatformInstallation.moc"
