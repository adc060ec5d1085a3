#include "AppProcess.h"

#include "ChildProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QtTest>

AppProcess::AppProcess()
    : homeDir(prefix.path() + QStringLiteral("/home")) {
    QDir().mkpath(prefix.path() + QStringLiteral("/bin"));
    QDir().mkpath(prefix.path() + QStringLiteral("/share/marblequill"));
    QDir().mkpath(homeDir);
    QFile::copy(QStringLiteral(MQ_BINARY_DIR "/bin/marblequill"),
                prefix.path() + QStringLiteral("/bin/marblequill"));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { readOutput(); });
}

AppProcess::~AppProcess() {
    stop();
}

void AppProcess::setBaseUrl(const QUrl& baseUrl) {
    QFile secrets(prefix.path() + QStringLiteral("/share/marblequill/secrets.txt"));
    secrets.open(QIODevice::WriteOnly | QIODevice::Truncate);
    secrets.write("PRODUCTION_BASE_URL=" + baseUrl.toEncoded() + "\n");
}

void AppProcess::useHome(const QString& home) {
    homeDir = home;
}

QString AppProcess::cacheDirectory() const {
    return homeDir + QStringLiteral("/.local/share/Marblequill");
}

QString AppProcess::executable() const {
    return prefix.path() + QStringLiteral("/bin/marblequill");
}

void AppProcess::setLauncher(const QStringList& launcher, const QProcessEnvironment& environment) {
    launcherCommand = launcher;
    launcherEnvironment = environment;
}

bool AppProcess::start(const QStringList& arguments) {
    QProcessEnvironment environment =
        launcherEnvironment.value_or(QProcessEnvironment::systemEnvironment());
    environment.insert(QStringLiteral("HOME"), homeDir);
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        environment.remove(QString::fromLatin1(variable));
    process.setProcessEnvironment(environment);
    output.clear();
    outputTimesNs.clear();
    pending.clear();
    sinceStart.start();
    if (launcherCommand.isEmpty())
        process.start(executable(), arguments);
    else
        process.start(launcherCommand.first(),
                      launcherCommand.mid(1) + QStringList{executable()} + arguments);
    return process.waitForStarted(5000);
}

void AppProcess::stop() {
    ChildProcess::stop(process);
}

void AppProcess::kill() {
    process.kill();
    process.waitForFinished(3000);
}

bool AppProcess::waitForExit(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (isRunning() && !deadline.hasExpired())
        QTest::qWait(10);
    readOutput();
    return !isRunning();
}

bool AppProcess::isRunning() const {
    return process.state() != QProcess::NotRunning;
}

void AppProcess::readOutput() {
    pending += process.readAllStandardOutput();
    qsizetype newline;
    while ((newline = pending.indexOf('\n')) >= 0) {
        output.append(QString::fromUtf8(pending.left(newline)));
        outputTimesNs.append(sinceStart.nsecsElapsed());
        pending.remove(0, newline + 1);
    }
}

bool AppProcess::waitForLine(const QString& line, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!output.contains(line) && !deadline.hasExpired())
        QTest::qWait(10);
    return output.contains(line);
}

QString AppProcess::waitForLineStartingWith(const QString& prefixText, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        for (const QString& line : output)
            if (line.startsWith(prefixText))
                return line;
        QTest::qWait(10);
    }
    return {};
}

double AppProcess::millisecondsUntil(const QString& line) const {
    const qsizetype index = output.indexOf(line);
    return index < 0 ? -1.0 : static_cast<double>(outputTimesNs.at(index)) / 1e6;
}
