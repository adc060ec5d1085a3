// The install-location warning: the read-only test on real mounts, the once-only alert and the
// Applications folder it offers to open.
#include "common/LogCapture.h"
#include "common/TestEnvironment.h"

#include "Managers/InstallLocationChecker.h"
#include "Managers/SystemPackage.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <optional>

#include <unistd.h>

namespace {

const QString applicationFile = QStringLiteral("marblequill");

// Runs a system tool; its error output when it fails.
std::optional<QString> runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return program + QStringLiteral(" did not finish");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return std::nullopt;
}

// A folder holding the application file, and a read-only mount of it (a bind mount, or a
// squashfs image of it) that is taken down again at the end.
class ReadOnlyMount {
public:
    enum class Kind { None, Bind, Squashfs };

    explicit ReadOnlyMount(Kind kind)
        : kind(kind) {
        QDir(root.path()).mkpath(QStringLiteral("source"));
        QDir(root.path()).mkpath(QStringLiteral("mounted"));
        QFile file(sourcePath() + QLatin1Char('/') + applicationFile);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n");
    }

    ~ReadOnlyMount() {
        if (isMounted)
            runTool(QStringLiteral("umount"), {mountedPath()});
    }

    // Why the mount could not be made; none once it is there.
    std::optional<QString> mount() {
        if (kind == Kind::None)
            return std::nullopt;
        if (geteuid() != 0)
            return QStringLiteral("mounting needs root");
        const auto failure = kind == Kind::Bind ? mountBind() : mountSquashfs();
        isMounted = !failure;
        return failure;
    }

    QString sourcePath() const { return root.path() + QStringLiteral("/source"); }
    QString mountedPath() const { return root.path() + QStringLiteral("/mounted"); }
    // Where the application file is seen: inside the mount, or in the plain folder.
    QString applicationPath() const {
        return (kind == Kind::None ? sourcePath() : mountedPath()) + QLatin1Char('/') +
               applicationFile;
    }

private:
    std::optional<QString> mountBind() {
        return runTool(QStringLiteral("mount"),
                       {QStringLiteral("--bind"), QStringLiteral("-o"), QStringLiteral("ro"),
                        sourcePath(), mountedPath()});
    }

    std::optional<QString> mountSquashfs() {
        const QString image = root.path() + QStringLiteral("/image.squashfs");
        if (QStandardPaths::findExecutable(QStringLiteral("mksquashfs")).isEmpty())
            return QStringLiteral("mksquashfs is not installed (squashfs-tools)");
        if (const auto failure = runTool(
                QStringLiteral("mksquashfs"),
                {sourcePath(), image, QStringLiteral("-quiet"), QStringLiteral("-noappend")}))
            return failure;
        return runTool(QStringLiteral("mount"),
                       {QStringLiteral("-t"), QStringLiteral("squashfs"), QStringLiteral("-o"),
                        QStringLiteral("loop,ro"), image, mountedPath()});
    }

    Kind kind;
    QTemporaryDir root;
    bool isMounted = false;
};

// The flag as another process would read it from disk.
QVariant storedFlag() {
    QSettings onDisk(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Marblequill"),
                     QStringLiteral("Marblequill"));
    return onDisk.value(InstallLocationChecker::alertShownKey());
}

// Records what the checker asks and shows, answering the alert as scripted.
struct CheckerScript {
    std::optional<bool> readOnly = true;
    // Of the file system that holds the home folder, where ~/Applications is made.
    std::optional<bool> homeReadOnly = false;
    bool packaged = false;
    std::optional<int> answer;
    int queries = 0;
    QList<Alert> alerts;
    QList<QVariant> flagWhileAlertShown;
    QList<QUrl> opened;

    InstallLocationChecker::Environment environment() {
        return InstallLocationChecker::Environment{
            .applicationPath = QStringLiteral("/media/stick/Marblequill-x86_64.AppImage"),
            .installedBySystemPackage = packaged,
            .isReadOnly =
                [this](const QString& path) {
                    if (path.startsWith(QDir::homePath()))
                        return homeReadOnly;
                    ++queries;
                    return readOnly;
                },
            .runAlert =
                [this](const Alert& alert) {
                    alerts.append(alert);
                    flagWhileAlertShown.append(storedFlag());
                    return answer;
                },
            .openURL =
                [this](const QUrl& url) {
                    opened.append(url);
                    return true;
                },
            .applicationsFolder = QDir::homePath() + QStringLiteral("/Applications"),
            .itemToMove = QStringLiteral("Marblequill-x86_64.AppImage"),
        };
    }
};

} // namespace

Q_DECLARE_METATYPE(ReadOnlyMount::Kind)

class TestInstallLocationChecker : public QObject {
    Q_OBJECT

    std::optional<LogCapture> logged;

private slots:
    void init() {
        UserDefaults::standard().remove(InstallLocationChecker::alertShownKey());
        QDir(QDir::homePath() + QStringLiteral("/Applications")).removeRecursively();
        QFile::remove(QDir::homePath() + QStringLiteral("/Applications"));
        logged.emplace();
    }

    void cleanup() { logged.reset(); }

    void readOnlyFlagOfTheFileSystem_data() {
        QTest::addColumn<ReadOnlyMount::Kind>("kind");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("writable folder") << ReadOnlyMount::Kind::None << false;
        QTest::newRow("read-only bind mount") << ReadOnlyMount::Kind::Bind << true;
        QTest::newRow("mounted squashfs image") << ReadOnlyMount::Kind::Squashfs << true;
    }

    void readOnlyFlagOfTheFileSystem() {
        QFETCH(ReadOnlyMount::Kind, kind);
        QFETCH(bool, readOnly);
        ReadOnlyMount mount(kind);
        if (const auto failure = mount.mount())
            QSKIP(qPrintable(QStringLiteral("no read-only mount: ") + *failure));

        QCOMPARE(InstallLocationChecker::isOnReadOnlyFileSystem(mount.applicationPath()),
                 std::optional<bool>(readOnly));
        // The folder under a mount keeps its own flag.
        QCOMPARE(InstallLocationChecker::isOnReadOnlyFileSystem(mount.sourcePath()),
                 std::optional<bool>(false));
    }

    void pathThatCannotBeLookedAtIsUnknown() {
        QCOMPARE(InstallLocationChecker::isOnReadOnlyFileSystem(QDir::homePath() +
                                                                QStringLiteral("/no/such/file")),
                 std::nullopt);
    }

    void readOnlyLocationWarnsOnceAndForAll() {
        CheckerScript script;
        script.answer = 1;
        InstallLocationChecker::checkInstallLocation(script.environment());

        QCOMPARE(script.queries, 1);
        QCOMPARE(script.alerts.size(), 1);
        const Alert& alert = script.alerts.first();
        QCOMPARE(alert.alertStyle(), Alert::Style::Informational);
        QCOMPARE(alert.messageText(), QStringLiteral("Move to Applications Folder?"));
        QCOMPARE(alert.informativeText(),
                 QStringLiteral("Marblequill is running from a read-only location (like a disk "
                                "image). For updates to work, please move the app to "
                                "your ~/Applications folder.\n\nTo do this:\n1. Quit "
                                "Marblequill\n2. Drag Marblequill-x86_64.AppImage to your "
                                "~/Applications folder\n3. Relaunch from ~/Applications"));
        QCOMPARE(alert.buttonTitles(), (QStringList{QStringLiteral("Open Applications Folder"),
                                                    QStringLiteral("Later")}));
        // Stored on disk before the alert appeared.
        QCOMPARE(script.flagWhileAlertShown, QList<QVariant>{true});
        QVERIFY(script.opened.isEmpty());

        // Later launches read the flag from disk and never look at the location again.
        UserDefaults::standard().reload();
        InstallLocationChecker::checkInstallLocation(script.environment());
        QCOMPARE(script.queries, 1);
        QCOMPARE(script.alerts.size(), 1);
    }

    // The package manager updates a packaged copy, read-only /usr or not; and advice to move to
    // a place that is read-only too would leave the user where they were.
    void noAlertWhereNoMoveHelps_data() {
        QTest::addColumn<std::optional<bool>>("readOnly");
        QTest::addColumn<bool>("packaged");
        QTest::addColumn<std::optional<bool>>("homeReadOnly");
        QTest::addColumn<int>("queries");
        QTest::addColumn<QStringList>("log");
        const std::optional<bool> yes = true;
        const std::optional<bool> no = false;
        const std::optional<bool> unknown;
        const QString noPlace = QStringLiteral("InstallLocationChecker: No writable place to "
                                               "move to: ") +
                                QDir::homePath() + QStringLiteral("/Applications");
        QTest::newRow("writable") << no << false << no << 2 << QStringList();
        QTest::newRow("query failed") << unknown << false << no << 2 << QStringList();
        QTest::newRow("packaged, read-only /usr") << yes << true << no << 0 << QStringList();
        QTest::newRow("home read-only too")
            << yes << false << yes << 2 << QStringList{noPlace, noPlace};
        QTest::newRow("home unknown")
            << yes << false << unknown << 2 << QStringList{noPlace, noPlace};
    }

    void noAlertWhereNoMoveHelps() {
        QFETCH(std::optional<bool>, readOnly);
        QFETCH(bool, packaged);
        QFETCH(std::optional<bool>, homeReadOnly);
        QFETCH(int, queries);
        QFETCH(QStringList, log);
        CheckerScript script;
        script.readOnly = readOnly;
        script.packaged = packaged;
        script.homeReadOnly = homeReadOnly;
        InstallLocationChecker::checkInstallLocation(script.environment());
        InstallLocationChecker::checkInstallLocation(script.environment());

        QCOMPARE(script.queries, queries);
        QVERIFY(script.alerts.isEmpty());
        QVERIFY(!storedFlag().isValid());
        QCOMPARE(logged->lines(), log);
    }

    // ~/Applications need not exist: its nearest folder's file system is what it would be on.
    void placeThatDoesNotExistYetIsJudgedByItsFolder() {
        QTemporaryDir root;
        QStringList asked;
        const auto recorded = [&asked](const QString& path) {
            asked.append(path);
            return std::optional<bool>(false);
        };
        QCOMPARE(InstallLocationChecker::isPlaceOnReadOnlyFileSystem(
                     root.filePath(QStringLiteral("Applications/deeper")), recorded),
                 std::optional<bool>(false));
        QCOMPARE(asked, QStringList{root.path()});
    }

    void packagedCopyIsTheOneInUsr_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("packaged");
        QTest::newRow("/usr/bin") << "/usr/bin/marblequill" << true;
        QTest::newRow("/usr/local/bin") << "/usr/local/bin/marblequill" << false;
        QTest::newRow("/opt") << "/opt/marblequill/bin/marblequill" << false;
        QTest::newRow("home") << QDir::homePath() + "/.local/bin/marblequill" << false;
        QTest::newRow("/usr by way of ..") << "/usr/../home/marblequill" << false;
        QTest::newRow("/usrx") << "/usrx/bin/marblequill" << false;
    }

    void packagedCopyIsTheOneInUsr() {
        QFETCH(QString, path);
        QFETCH(bool, packaged);
        QCOMPARE(SystemPackage::installed(path), packaged);
    }

    // A link in /usr/bin to a build of the user's own runs that build, which no package updates.
    void linkIsJudgedByWhatItNames() {
        QTemporaryDir root;
        const QString link = root.filePath(QStringLiteral("marblequill"));
        QVERIFY(QFile::link(QStringLiteral("/usr/bin/env"), link));
        QVERIFY(SystemPackage::installed(link));
        QVERIFY(!SystemPackage::installed(QCoreApplication::applicationFilePath()));
    }

    void openApplicationsFolderCreatesAndOpensIt_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("inTheWay");
        QTest::addColumn<bool>("opened");
        QTest::newRow("open, folder missing") << 0 << QString() << true;
        QTest::newRow("open, folder there") << 0 << "folder" << true;
        QTest::newRow("open, a file in the way") << 0 << "file" << false;
        QTest::newRow("later") << 1 << QString() << false;
        QTest::newRow("closed") << -1 << QString() << false;
    }

    void openApplicationsFolderCreatesAndOpensIt() {
        QFETCH(int, answer);
        QFETCH(QString, inTheWay);
        QFETCH(bool, opened);
        const QString folder = QDir::homePath() + QStringLiteral("/Applications");
        if (inTheWay == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(folder));
        if (inTheWay == QLatin1String("file"))
            QVERIFY(QFile(folder).open(QIODevice::WriteOnly));
        CheckerScript script;
        script.answer = answer < 0 ? std::nullopt : std::optional<int>(answer);
        InstallLocationChecker::checkInstallLocation(script.environment());

        QCOMPARE(script.opened, opened ? QList<QUrl>{QUrl::fromLocalFile(folder)} : QList<QUrl>{});
        QCOMPARE(QFileInfo(folder).isDir(), opened || inTheWay == QLatin1String("folder"));
        QCOMPARE(logged->lines(),
                 inTheWay == QLatin1String("file")
                     ? QStringList{"InstallLocationChecker: Failed to create " + folder}
                     : QStringList{});
    }

    void productionLooksAtTheRunningExecutable() {
        qputenv("APPIMAGE", "/opt/apps/Marblequill-x86_64.AppImage");
        const auto environment = InstallLocationChecker::Environment::production();
        qunsetenv("APPIMAGE");

        QCOMPARE(environment.itemToMove, QStringLiteral("Marblequill-x86_64.AppImage"));
        QCOMPARE(environment.applicationsFolder,
                 QDir::homePath() + QStringLiteral("/Applications"));
        // The test runs from the build tree, which is writable, and is no package's.
        QCOMPARE(environment.applicationPath, QCoreApplication::applicationFilePath());
        QCOMPARE(environment.isReadOnly(environment.applicationPath), std::optional<bool>(false));
        QVERIFY(!environment.installedBySystemPackage);
    }

    // A copy finds its configuration and catalogue in ../share/marblequill: the alert names
    // whatever keeps the two together.
    void alertNamesWhatKeepsTheResourcesWithTheExecutable_data() {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("appImage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("AppImage") << QStringList{"squashfs-root/usr/bin"}
                                  << "squashfs-root/usr/bin/marblequill"
                                  << "/media/stick/Marblequill-x86_64.AppImage"
                                  << "Marblequill-x86_64.AppImage";
        QTest::newRow("folder with bin and share")
            << QStringList{"Marblequill-0.1/bin", "Marblequill-0.1/share/marblequill"}
            << "Marblequill-0.1/bin/marblequill" << QString()
            << "the folder \"Marblequill-0.1\" (with its bin and share folders inside)";
        QTest::newRow("executable alone")
            << QStringList{"tools"} << "tools/marblequill" << QString() << "marblequill";
        QTest::newRow("share without its marblequill folder")
            << QStringList{"prefix/bin", "prefix/share/other"} << "prefix/bin/marblequill"
            << QString() << "marblequill";
    }

    void alertNamesWhatKeepsTheResourcesWithTheExecutable() {
        QFETCH(QStringList, folders);
        QFETCH(QString, executable);
        QFETCH(QString, appImage);
        QFETCH(QString, expected);
        QTemporaryDir root;
        for (const QString& folder : folders)
            QVERIFY(QDir(root.path()).mkpath(folder));
        QCOMPARE(InstallLocationChecker::itemToMove(root.filePath(executable), appImage), expected);
    }
};

MQ_TEST_GUILESS_MAIN(TestInstallLocationChecker)
#include "tst_InstallLocationChecker.moc"
