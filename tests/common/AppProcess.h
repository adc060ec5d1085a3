#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <optional>

// The real marblequill executable, installed into a temporary prefix of its own (bin/ and
// share/marblequill/secrets.txt) with its own home, started the way a user starts it.
class AppProcess {
public:
    AppProcess();
    ~AppProcess();

    // Writes secrets.txt so that the data service is looked for at `baseUrl`.
    void setBaseUrl(const QUrl& baseUrl);
    // A home shared with another AppProcess, to see what a restart keeps.
    void useHome(const QString& home);
    QString home() const { return homeDir; }
    QString cacheDirectory() const;

    // The installed executable, for bindings that start it again (`--toggle`).
    QString executable() const;
    // The whole prefix and home, for handing them to another user.
    QString prefixPath() const { return prefix.path(); }
    // Starts the picker as `launcher` + executable + arguments (such as setpriv with another
    // user) in `environment` instead of this process's own; HOME is still the picker's home.
    void setLauncher(const QStringList& launcher, const QProcessEnvironment& environment);

    bool start(const QStringList& arguments = {});
    void stop();
    // Ends it as a crash would (SIGKILL), leaving whatever it had open behind.
    void kill();
    // Waits until it has ended by itself.
    bool waitForExit(int timeoutMs = 10000);
    bool isRunning() const;
    // How the process ended (a crash is QProcess::CrashExit), and its exit code.
    QProcess::ExitStatus exitStatus() const { return process.exitStatus(); }
    int exitCode() const { return process.exitCode(); }

    // Waits until a line equal to `line` has been printed.
    bool waitForLine(const QString& line, int timeoutMs = 10000);
    // Waits until a line starting with `prefix` has been printed; returns it.
    QString waitForLineStartingWith(const QString& prefix, int timeoutMs = 10000);
    QStringList lines() const { return output; }
    // Milliseconds from start() until `line` was read, or -1.
    double millisecondsUntil(const QString& line) const;

private:
    void readOutput();

    QTemporaryDir prefix;
    QStringList launcherCommand;
    std::optional<QProcessEnvironment> launcherEnvironment;
    QString homeDir;
    QProcess process;
    QByteArray pending;
    QStringList output;
    QList<qint64> outputTimesNs;
    QElapsedTimer sinceStart;
};
