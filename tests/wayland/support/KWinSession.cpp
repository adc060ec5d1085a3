#include "KWinSession.h"

#include "ChildProcess.h"
#include "Platform/Wayland/KWinScripting.h"
#include "XwaylandSockets.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString kSocketName = QStringLiteral("kwin-test");
const QString kScriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QStringList kPrograms = {QStringLiteral("kwin_wayland"), QStringLiteral("dbus-daemon"),
                               QStringLiteral("zenity"),       QStringLiteral("konsole"),
                               QStringLiteral("wl-copy"),      QStringLiteral("wl-paste")};
// The services the bus starts on demand: the portal and its KDE backend.
const QStringList kServices = {QStringLiteral("org.freedesktop.portal.Desktop"),
                               QStringLiteral("org.freedesktop.impl.portal.desktop.kde")};

void printTail(const QString& what, const QString& file) {
    QFile log(file);
    if (log.open(QIODevice::ReadOnly))
        qInfo().noquote() << what + " printed (last lines):\n" + log.readAll().right(4000);
}

} // namespace

QString KWinSession::missingProgram() {
    for (const QString& program : kPrograms) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            return program;
    }
    for (const QString& service : kServices) {
        const QString file = QStringLiteral("/usr/share/dbus-1/services/%1.service").arg(service);
        if (!QFileInfo::exists(file))
            return service;
    }
    return {};
}

KWinSession::KWinSession(const QString& keyboardLayouts, X11Applications x11)
    : runtime(QDir::tempPath() + QStringLiteral("/mq-kwin-XXXXXX")) {
    if (x11 == X11Applications::throughXwayland && QDir().mkpath(QStringLiteral("/tmp/.X11-unix")))
        xDisplay = std::make_unique<XwaylandSockets>();
    QDir(runtime.path()).mkpath(QStringLiteral("home"));
    running = installDesktopEntry() && recordOpenedUrls() && startBus() && grantRemoteDesktop() &&
              startMediaServer() && startCompositor(keyboardLayouts) &&
              shareEnvironmentWithServices();
}

KWinSession::~KWinSession() {
    if (QTest::currentTestFailed()) {
        printTail(QStringLiteral("KWin"), runtime.filePath(QStringLiteral("kwin.log")));
        printTail(QStringLiteral("The bus's services"),
                  runtime.filePath(QStringLiteral("services.log")));
    }
    ChildProcess::stop(kwin);
    ChildProcess::stop(pipewire);
    QDBusConnection::disconnectFromBus(connectionName());
    // The services the bus started end with it; the document portal's mount in the runtime
    // folder goes with them, a moment later.
    ChildProcess::stop(busDaemon);
    const QString documents = runtime.filePath(QStringLiteral("doc"));
    if (!QTest::qWaitFor([&] { return !QFileInfo::exists(documents) || QDir().rmdir(documents); },
                         3000))
        qWarning() << "the document portal's folder stays behind:" << documents;
}

// One connection per session: a name reused would hand out the connection to an earlier bus.
QString KWinSession::connectionName() const {
    return QStringLiteral("kwin-session-test ") + runtime.path();
}

// The bus starts the services it knows on demand; they print where the bus prints.
bool KWinSession::startBus() {
    const QString socket = runtime.filePath(QStringLiteral("bus"));
    busDaemon.setProcessEnvironment(clientEnvironment(runtime.filePath(QStringLiteral("home"))));
    busDaemon.setStandardOutputFile(runtime.filePath(QStringLiteral("services.log")));
    busDaemon.setProcessChannelMode(QProcess::MergedChannels);
    busDaemon.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--address=unix:path=") + socket});
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 5000))
        return false;
    busAddress = QStringLiteral("unix:path=") + socket;
    return true;
}

// The portal names a client by the .desktop file it registers with, which it looks for where an
// installed package puts it, and takes only where its program is found: the picker built here.
// The session's services share this process's data folder.
bool KWinSession::installDesktopEntry() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/applications");
    QFile entry(folder + QStringLiteral("/marblequill.desktop"));
    const QByteArray text = "[Desktop Entry]\nType=Application\nName=Marblequill\n"
                            "Exec=" MQ_BINARY_DIR "/bin/marblequill\n";
    return QDir().mkpath(folder) && entry.open(QIODevice::WriteOnly) &&
           entry.write(text) == text.size();
}

// What the desktop opens for the user, such as the settings page KDE's portal opens when it binds
// a shortcut, is written down instead of opened.
bool KWinSession::recordOpenedUrls() {
    QFile opener(runtime.filePath(QStringLiteral("bin/xdg-open")));
    const QByteArray script = "#!/bin/sh\necho \"$*\" >> '" +
                              QFile::encodeName(runtime.filePath(QStringLiteral("opened-urls"))) +
                              "'\n";
    return QDir(runtime.path()).mkpath(QStringLiteral("bin")) &&
           opener.open(QIODevice::WriteOnly) && opener.write(script) == script.size() &&
           opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                 QFileDevice::ExeOwner);
}

QStringList KWinSession::openedUrls() const {
    QFile opened(runtime.filePath(QStringLiteral("opened-urls")));
    if (!opened.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(opened.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Plasma 6.3's portal asks the user in a dialog before it grants a RemoteDesktop session, unless
// the application is authorized beforehand in the permission store, as an administrator does
// with "flatpak permission-set kde-authorized remote-desktop marblequill yes": that answer is
// given here, for the picker and the test's own keyboard alike. Plasma 5.27 asks nothing.
bool KWinSession::grantRemoteDesktop() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.impl.portal.PermissionStore"),
        QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"),
        QStringLiteral("org.freedesktop.impl.portal.PermissionStore"),
        QStringLiteral("SetPermission"));
    call << QStringLiteral("kde-authorized") << true << QStringLiteral("remote-desktop")
         << QStringLiteral("marblequill") << QStringList{QStringLiteral("yes")};
    return bus().call(call, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
}

// KWin 6's RemoteDesktop portal serves keyboards only where KWin reaches PipeWire; KWin 5.27's
// needs none, and Debian 12's test machines may not have it.
bool KWinSession::startMediaServer() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pipewire"));
    if (program.isEmpty())
        return true;
    pipewire.setProcessEnvironment(clientEnvironment(runtime.filePath(QStringLiteral("home"))));
    pipewire.setStandardOutputFile(runtime.filePath(QStringLiteral("pipewire.log")));
    pipewire.setProcessChannelMode(QProcess::MergedChannels);
    pipewire.start(program, {});
    const QString socket = runtime.filePath(QStringLiteral("pipewire-0"));
    return QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 5000);
}

// The installed binary carries file capabilities, which this sandbox may refuse to execute;
// a copy carries none.
bool KWinSession::startCompositor(const QString& keyboardLayouts) {
    const QString binary = runtime.filePath(QStringLiteral("kwin_wayland"));
    if (!QFile::copy(QStandardPaths::findExecutable(QStringLiteral("kwin_wayland")), binary))
        return false;
    QProcessEnvironment environment = clientEnvironment(runtime.filePath(QStringLiteral("home")));
    // What the scripts print.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("kwin_scripting.debug=true"));
    // KWin 6 offers the portal its screencast protocol only where the portal's installed
    // .desktop file vouches for its executable, which a test's bus does not show it.
    environment.insert(QStringLiteral("KWIN_WAYLAND_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
    // With no layout configured, KWin takes xkbcommon's defaults.
    environment.insert(QStringLiteral("XKB_DEFAULT_LAYOUT"), keyboardLayouts);
    kwin.setProcessEnvironment(environment);
    kwin.setWorkingDirectory(runtime.path());
    kwin.setStandardOutputFile(runtime.filePath(QStringLiteral("kwin.log")));
    kwin.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("--virtual"),
                          QStringLiteral("--width"),
                          QStringLiteral("1280"),
                          QStringLiteral("--height"),
                          QStringLiteral("800"),
                          QStringLiteral("--socket"),
                          kSocketName};
    if (xDisplay) {
        if (!xDisplay->isOpen())
            return false;
        arguments += xDisplay->kwinArguments();
    }
    kwin.start(binary, arguments);
    const QString socket = runtime.filePath(kSocketName);
    return QTest::qWaitFor(
               [&] { return QFileInfo::exists(socket) || kwin.state() == QProcess::NotRunning; },
               15000) &&
           kwin.state() == QProcess::Running;
}

// What D-Bus starts later (the portal and its backend) must find this compositor.
bool KWinSession::shareEnvironmentWithServices() {
    QMap<QString, QString> shared;
    const QProcessEnvironment environment =
        clientEnvironment(runtime.filePath(QStringLiteral("home")));
    for (const QString& name : environment.keys())
        shared.insert(name, environment.value(name));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
    qDBusRegisterMetaType<QMap<QString, QString>>();
    call << QVariant::fromValue(shared);
    return bus().call(call).type() == QDBusMessage::ReplyMessage;
}

QProcessEnvironment KWinSession::clientEnvironment(const QString& home) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "XAUTHORITY", "GDK_BACKEND", "SWAYSOCK"})
        environment.remove(QLatin1String(variable));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), kSocketName);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("HOME"), home);
    // The desktop's settings (the shortcuts kglobalaccel keeps among them) are the session's own,
    // as a fresh user's are.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       runtime.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("PATH"), runtime.filePath(QStringLiteral("bin")) + u':' +
                                                   environment.value(QStringLiteral("PATH")));
    if (!busAddress.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    if (xDisplay)
        environment.insert(QStringLiteral("DISPLAY"), xDisplay->displayName());
    return environment;
}

QDBusConnection KWinSession::bus() const {
    return QDBusConnection::connectToBus(busAddress, connectionName());
}

QString KWinSession::activeWindowClass() {
    const QString name = QStringLiteral("mq-active-%1").arg(++scriptsRun);
    KWinScripting scripts(bus(), runtime.filePath(QStringLiteral("scripts")));
    // KWin 6 calls the active client the active window.
    if (!scripts.run(name, QStringLiteral("const active = workspace.activeWindow !== undefined ? "
                                          "workspace.activeWindow : workspace.activeClient;\n"
                                          "print(\"%1 \" + (active ? active.resourceClass : "
                                          "\"\"));\n")
                               .arg(name)
                               .toUtf8()))
        return {};
    const QByteArray marker = "js: " + name.toUtf8() + ' ';
    QString active;
    const bool reported = QTest::qWaitFor(
        [&] {
            QFile log(runtime.filePath(QStringLiteral("kwin.log")));
            if (!log.open(QIODevice::ReadOnly))
                return false;
            const QByteArray text = log.readAll();
            const qsizetype at = text.lastIndexOf(marker);
            if (at < 0)
                return false;
            const qsizetype end = text.indexOf('\n', at);
            active = QString::fromUtf8(text.mid(at + marker.size(), end - at - marker.size()));
            return true;
        },
        3000);
    scripts.unload(name);
    return reported ? active : QString();
}

QDBusMessage KWinSession::scripting(const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        KWinScripting::service, QStringLiteral("/Scripting"), kScriptingInterface, method);
    call.setArguments(arguments);
    return bus().call(call, QDBus::Block, 3000);
}

bool KWinSession::isScriptLoaded(const QString& plugin) {
    const QDBusMessage reply = scripting(QStringLiteral("isScriptLoaded"), {plugin});
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().toBool();
}

bool KWinSession::waitForActiveWindow(const QString& windowClass, int timeoutMs) {
    return QTest::qWaitFor(
        [&] { return activeWindowClass().compare(windowClass, Qt::CaseInsensitive) == 0; },
        timeoutMs);
}
