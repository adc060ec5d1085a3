#include "SwaySession.h"

#include "ChildProcess.h"
#include "x11/support/ExternalCommand.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

namespace {

const QStringList kPrograms = {QStringLiteral("sway"),        QStringLiteral("swaymsg"),
                               QStringLiteral("setpriv"),     QStringLiteral("grim"),
                               QStringLiteral("dbus-daemon"), QStringLiteral("foot"),
                               QStringLiteral("wl-paste"),    QStringLiteral("zenity")};

QStringList asSessionUser() {
    return {QStringLiteral("--reuid=%1").arg(SwaySession::userId),
            QStringLiteral("--regid=%1").arg(SwaySession::groupId),
            QStringLiteral("--clear-groups")};
}

std::optional<QJsonObject> findNode(const QJsonObject& node,
                                    const std::function<bool(const QJsonObject&)>& matches) {
    if (matches(node))
        return node;
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(QLatin1String(children)).toArray()) {
            if (std::optional<QJsonObject> found = findNode(child.toObject(), matches))
                return found;
        }
    }
    return std::nullopt;
}

std::function<bool(const QJsonObject&)> having(const QString& key, const QJsonValue& value) {
    return [key, value](const QJsonObject& node) { return node.value(key) == value; };
}

} // namespace

QStringList SwaySession::launcher() {
    return QStringList{QStringLiteral("setpriv")} + asSessionUser();
}

QString SwaySession::missingProgram() {
    for (const QString& program : kPrograms) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            return program;
    }
    return {};
}

SwaySession::SwaySession(const QStringList& extraConfig, bool xwayland)
    : runtime(QDir::tempPath() + QStringLiteral("/mq-sway-XXXXXX")) {
    QFile config(runtime.filePath(QStringLiteral("config")));
    config.open(QIODevice::WriteOnly);
    const QStringList lines =
        QStringList{
            QStringLiteral("output HEADLESS-1 resolution %1x%2 position 0 0")
                .arg(outputSize.width())
                .arg(outputSize.height()),
            xwayland ? QStringLiteral("xwayland force") : QStringLiteral("xwayland disable"),
            QStringLiteral("default_border pixel 2"), QStringLiteral("focus_follows_mouse no")} +
        extraConfig;
    config.write(lines.join('\n').toUtf8() + '\n');
    config.close();
    handOver(runtime.path());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable :
         {"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(variable));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("HOME"), runtime.path());
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    sway.setProcessEnvironment(environment);
    // The programs its bindings start run where it runs.
    sway.setWorkingDirectory(runtime.path());
    sway.setStandardOutputFile(runtime.filePath(QStringLiteral("sway.log")));
    sway.setProcessChannelMode(QProcess::MergedChannels);
    sway.start(QStringLiteral("setpriv"), asSessionUser()
                                              << QStringLiteral("sway") << QStringLiteral("-c")
                                              << config.fileName());
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && sway.state() != QProcess::NotRunning) {
        const QDir dir(runtime.path());
        const QStringList sockets =
            dir.entryList({QStringLiteral("wayland-*")}, QDir::System)
                .filter(QRegularExpression(QStringLiteral("^wayland-\\d+$")));
        const QStringList ipc = dir.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
        if (!sockets.isEmpty() && !ipc.isEmpty()) {
            ipcPath = dir.filePath(ipc.first());
            // Sway answers its IPC once its outputs exist.
            if (!swaymsg({QStringLiteral("-t"), QStringLiteral("get_outputs")}).isEmpty()) {
                socketPath = dir.filePath(sockets.first());
                break;
            }
        }
        QTest::qWait(50);
    }
}

SwaySession::~SwaySession() {
    if (QTest::currentTestFailed()) {
        QFile log(runtime.filePath(QStringLiteral("sway.log")));
        if (log.open(QIODevice::ReadOnly))
            qInfo().noquote() << "sway printed (last lines):\n" + log.readAll().right(3000);
    }
    ChildProcess::stop(sway);
}

QProcessEnvironment SwaySession::clientEnvironment(const QString& home) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable :
         {"DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "GDK_BACKEND", "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QLatin1String(variable));
    // The name sway gives its own children, such as the programs its bindings start.
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QFileInfo(socketPath).fileName());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("SWAYSOCK"), ipcPath);
    environment.insert(QStringLiteral("HOME"), home);
    return environment;
}

void SwaySession::prepare(QProcess& process, const QString& program, const QStringList& arguments,
                          const QString& home) const {
    process.setProcessEnvironment(clientEnvironment(home));
    // The session's user may not enter the test's own folder (a checkout under a private one):
    // foot, for one, ends when it cannot start its shell there.
    process.setWorkingDirectory(runtime.path());
    process.setProgram(QStringLiteral("setpriv"));
    process.setArguments(asSessionUser() << program << arguments);
}

void SwaySession::handOver(const QString& path) {
    const auto give = [](const QString& file) {
        if (::chown(QFile::encodeName(file).constData(), userId, groupId) != 0)
            qWarning() << "cannot hand over" << file;
    };
    give(path);
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        give(it.next());
}

QByteArray SwaySession::swaymsg(const QStringList& arguments) {
    const ExternalCommand::Result result = ExternalCommand::run(
        QStringLiteral("swaymsg"), QStringList{QStringLiteral("-s"), ipcPath} + arguments, 5000);
    return result.succeeded ? result.output : QByteArray();
}

bool SwaySession::command(const QString& text) {
    return !swaymsg({text}).isEmpty();
}

std::optional<QJsonObject> SwaySession::window(const QString& appId, int timeoutMs) {
    return findWindow(having(QStringLiteral("app_id"), appId), timeoutMs);
}

std::optional<QJsonObject> SwaySession::xWindow(const QString& windowClass, int timeoutMs) {
    return findWindow(
        [windowClass](const QJsonObject& node) {
            return node.value(QStringLiteral("window_properties"))
                       .toObject()
                       .value(QStringLiteral("class")) == windowClass;
        },
        timeoutMs);
}

std::optional<QJsonObject>
SwaySession::findWindow(const std::function<bool(const QJsonObject&)>& matches, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    do {
        const QJsonObject tree =
            QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")}))
                .object();
        if (std::optional<QJsonObject> node = findNode(tree, matches))
            return node;
        QTest::qWait(20);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

QString SwaySession::focusedAppId() {
    const std::optional<QJsonObject> focused = focusedWindow();
    return focused ? focused->value(QStringLiteral("app_id")).toString() : QString();
}

std::optional<QJsonObject> SwaySession::focusedWindow() {
    return findWindow(having(QStringLiteral("focused"), true), 0);
}

// Sway gives the programs it starts the display of its Xwayland.
QString SwaySession::xDisplay() {
    const QString file = runtime.filePath(QStringLiteral("display"));
    QFile::remove(file);
    if (!command(QStringLiteral("exec echo $DISPLAY > ") + file) ||
        !QTest::qWaitFor([&] { return QFileInfo(file).size() > 0; }, 5000))
        return {};
    QFile display(file);
    return display.open(QIODevice::ReadOnly) ? QString::fromUtf8(display.readAll()).trimmed()
                                             : QString();
}

QImage SwaySession::screenshot(const QString& step) {
    const QString file = runtime.filePath(QStringLiteral("screenshot.png"));
    QFile::remove(file);
    QProcess grim;
    prepare(grim, QStringLiteral("grim"), {file}, runtime.path());
    grim.start();
    if (!ExternalCommand::waitForFinished(grim, 10000))
        return {};
    QImage image(file);
    const QString folder = QStringLiteral("/tmp/mq-wayland/") + QCoreApplication::applicationName();
    QDir().mkpath(folder);
    image.save(QStringLiteral("%1/%2-%3.png")
                   .arg(folder, QString::fromLatin1(QTest::currentTestFunction()), step));
    return image;
}
