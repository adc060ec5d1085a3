#include "WaylandPickerSession.h"

#include "x11/support/ExternalCommand.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

namespace {

const QString kManifestLoaded = QStringLiteral("[Marblequill] Manifest loaded successfully");
const QString kIndexBuilt = QStringLiteral("[SearchManager] Index built: ");
const QString kPanelAppId = QStringLiteral("marblequill");
// The search runs 50 ms after the last key; this leaves it ample time to show its results.
constexpr int kSearchSettleMs = 250;

} // namespace

WaylandPickerSession::WaylandPickerSession(bool xwayland)
    : dataService(QStringLiteral(MQ_FIXTURES_DIR "/catalog-wayland")) {
    compositor = std::make_unique<SwaySession>(
        QStringList{
            QStringLiteral("bindsym Ctrl+Mod4+space exec %1 --toggle").arg(picker.executable())},
        xwayland);
}

WaylandPickerSession::~WaylandPickerSession() {
    if (QTest::currentTestFailed())
        qInfo().noquote() << "The picker printed:\n" + picker.lines().join('\n');
    if (target.state() != QProcess::NotRunning) {
        target.kill();
        target.waitForFinished(3000);
    }
    picker.stop();
}

bool WaylandPickerSession::launch(const QString& preferredTone, const QStringList& arguments) {
    if (!compositor->isRunning() || !dataService.start())
        return false;
    picker.setBaseUrl(dataService.baseUrl());
    if (!preferredTone.isEmpty()) {
        QSettings settings(picker.home() + QStringLiteral("/.config/Marblequill/Marblequill.conf"),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("Marblequill.preferredSkinTone"), preferredTone);
    }
    SwaySession::handOver(picker.prefixPath());
    QProcessEnvironment environment = compositor->clientEnvironment(picker.home());
    if (!busAddress.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    // As every client of a session with Xwayland has it, the binding's picker too: the running
    // picker is found by it.
    if (const QString display = compositor->xDisplay(); !display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    picker.setLauncher(SwaySession::launcher(), environment);
    if (!picker.start(arguments) || !picker.waitForLine(kManifestLoaded) ||
        picker.waitForLineStartingWith(kIndexBuilt).isEmpty())
        return false;
    userKeyboard = std::make_unique<WaylandTestKeyboard>(compositor->socket());
    return userKeyboard->isReady();
}

QString WaylandPickerSession::terminalFile() const {
    return compositor->folder() + QStringLiteral("/terminal-bytes");
}

bool WaylandPickerSession::openTarget(Target kind) {
    if (kind == Target::terminal) {
        QFile::remove(terminalFile());
        compositor->prepare(target, QStringLiteral("foot"),
                            {QStringLiteral("sh"), QStringLiteral("-c"),
                             QStringLiteral("stty raw -echo; exec cat > ") + terminalFile()},
                            compositor->folder());
    } else {
        compositor->prepare(target, QStringLiteral("zenity"),
                            {QStringLiteral("--entry"), QStringLiteral("--text=Target")},
                            compositor->folder());
        QProcessEnvironment environment = target.processEnvironment();
        environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
        target.setProcessEnvironment(environment);
    }
    target.start();
    const QString appId =
        kind == Target::terminal ? QStringLiteral("foot") : QStringLiteral("zenity");
    if (!compositor->window(appId))
        return false;
    QDeadlineTimer deadline(5000);
    while (compositor->focusedAppId() != appId && !deadline.hasExpired())
        QTest::qWait(20);
    // The terminal's shell has set up its line discipline once the file exists.
    if (kind == Target::terminal && !QTest::qWaitFor([&] { return QFile::exists(terminalFile()); }))
        return false;
    return compositor->focusedAppId() == appId;
}

QString WaylandPickerSession::targetText(Target kind) {
    if (kind == Target::terminal) {
        QFile file(terminalFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    if (!ExternalCommand::waitForFinished(target, 5000))
        return {};
    return QString::fromUtf8(target.readAllStandardOutput()).trimmed();
}

bool WaylandPickerSession::waitForTerminalBytes(qsizetype bytes, int timeoutMs) {
    return QTest::qWaitFor([&] { return QFileInfo(terminalFile()).size() >= bytes; }, timeoutMs);
}

bool WaylandPickerSession::toggle(bool shown) {
    return userKeyboard->press(QStringLiteral("space"),
                               WaylandTestKeyboard::control | WaylandTestKeyboard::super) &&
           waitForPanel(shown);
}

bool WaylandPickerSession::waitForPanel(bool shown, int timeoutMs) {
    return QTest::qWaitFor([&] { return (compositor->focusedAppId() == kPanelAppId) == shown; },
                           timeoutMs);
}

bool WaylandPickerSession::waitForPanelMapped(bool mapped, int timeoutMs) {
    return QTest::qWaitFor([&] { return compositor->window(kPanelAppId, 0).has_value() == mapped; },
                           timeoutMs);
}

QRect WaylandPickerSession::panelRect() {
    const std::optional<QJsonObject> node = compositor->window(kPanelAppId);
    if (!node)
        return {};
    const QJsonObject rect = node->value(QStringLiteral("rect")).toObject();
    return QRect(rect.value(QStringLiteral("x")).toInt(), rect.value(QStringLiteral("y")).toInt(),
                 rect.value(QStringLiteral("width")).toInt(),
                 rect.value(QStringLiteral("height")).toInt());
}

bool WaylandPickerSession::search(const QString& query) {
    if (!userKeyboard->type(query))
        return false;
    QTest::qWait(kSearchSettleMs);
    return true;
}
