#include "WaylandApplicationTarget.h"

#include "ChildProcess.h"
#include "SwaySession.h"
#include "WaylandTestKeyboard.h"
#include "e2e/support/BrowserProfile.h"
#include "x11/support/ExternalCommand.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <array>

namespace {

constexpr int kStartTimeoutMs = 30000;

// Raw mode: no line editing, no echo, no signals, bytes passed on at once.
QString catInto(const QString& file) {
    return QStringLiteral("stty raw -echo; exec cat > '%1'").arg(file);
}

struct KindFacts {
    WaylandApplicationTarget::Kind kind;
    const char* name;
    const char* program;
    // What sway knows it by: the app_id, or an X client's class.
    const char* window;
};

using Kind = WaylandApplicationTarget::Kind;
constexpr std::array kKinds{
    KindFacts{Kind::Chromium, "Chromium (Wayland)", "chromium", "chromium"},
    KindFacts{Kind::Firefox, "Firefox (Wayland)", "firefox-esr", "firefox-esr"},
    KindFacts{Kind::KWrite, "KWrite", "kwrite", "org.kde.kwrite"},
    KindFacts{Kind::Mousepad, "Mousepad", "mousepad", "mousepad"},
    KindFacts{Kind::Foot, "foot", "foot", "foot"},
    KindFacts{Kind::Zenity, "zenity", "zenity", "zenity"},
    KindFacts{Kind::XTerm, "xterm (Xwayland)", "xterm", "XTerm"}};

const KindFacts& factsOf(Kind kind) {
    return *std::find_if(kKinds.begin(), kKinds.end(),
                         [kind](const KindFacts& facts) { return facts.kind == kind; });
}

QString windowName(Kind kind) {
    return QString::fromLatin1(factsOf(kind).window);
}

} // namespace

WaylandApplicationTarget::WaylandApplicationTarget(SwaySession& sway, Kind kind)
    : sway(sway)
    , kind(kind)
    , folder(sway.folder() + QStringLiteral("/target-") + windowName(kind))
    , outputFile(folder + QStringLiteral("/typed.txt")) {}

WaylandApplicationTarget::~WaylandApplicationTarget() {
    ChildProcess::stop(process);
}

QString WaylandApplicationTarget::nameOf(Kind kind) {
    return QString::fromUtf8(factsOf(kind).name);
}

bool WaylandApplicationTarget::isXClient(Kind kind) {
    return kind == Kind::XTerm;
}

QString WaylandApplicationTarget::programOf(Kind kind) {
    return QString::fromLatin1(factsOf(kind).program);
}

QString WaylandApplicationTarget::missingProgram(Kind kind) {
    QStringList programs{programOf(kind)};
    if (isXClient(kind))
        programs << QStringLiteral("Xwayland");
    for (const QString& program : programs) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            return program;
    }
    return {};
}

QStringList WaylandApplicationTarget::arguments() const {
    switch (kind) {
    case Kind::Chromium:
        // A browser window as users have it: an application window (--app) has an app_id of
        // its own.
        return BrowserProfile::chromiumFlags(folder + QStringLiteral("/chromium")) +
               QStringList{QStringLiteral("--ozone-platform=wayland"),
                           QStringLiteral("--disable-gpu"), page.url(TypingPage::Field::textarea)};
    case Kind::Firefox:
        return {QStringLiteral("--no-remote"), QStringLiteral("--profile"),
                folder + QStringLiteral("/profile"), page.url(TypingPage::Field::textarea)};
    case Kind::KWrite:
    case Kind::Mousepad:
        return {outputFile};
    case Kind::Foot:
        return {QStringLiteral("sh"), QStringLiteral("-c"), catInto(outputFile)};
    case Kind::Zenity:
        return {QStringLiteral("--entry"), QStringLiteral("--text=Target")};
    case Kind::XTerm:
        return {QStringLiteral("-u8"), QStringLiteral("-e"), QStringLiteral("sh"),
                QStringLiteral("-c"), catInto(outputFile)};
    }
    return {};
}

// Every toolkit on Wayland, without an accessibility bus; text as UTF-8.
QProcessEnvironment WaylandApplicationTarget::environment() const {
    QProcessEnvironment environment = sway.clientEnvironment(folder);
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("MOZ_ENABLE_WAYLAND"), QStringLiteral("1"));
    // The test's own folders are not the session user's to write.
    for (const auto& [variable, subfolder] :
         {std::pair{"XDG_CONFIG_HOME", "/.config"}, std::pair{"XDG_CACHE_HOME", "/.cache"},
          std::pair{"XDG_DATA_HOME", "/.local/share"},
          std::pair{"XDG_STATE_HOME", "/.local/state"}})
        environment.insert(QLatin1String(variable), folder + QLatin1String(subfolder));
    if (isXClient(kind))
        environment.insert(QStringLiteral("DISPLAY"), sway.xDisplay());
    return environment;
}

bool WaylandApplicationTarget::prepareFolder() {
    if (!QDir().mkpath(folder))
        return false;
    if (kind == Kind::Firefox && !BrowserProfile::writeFirefox(folder + QStringLiteral("/profile")))
        return false;
    if (kind == Kind::KWrite || kind == Kind::Mousepad) {
        // An existing file saves with Ctrl+S at once, without a dialog.
        QFile empty(outputFile);
        if (!empty.open(QIODevice::WriteOnly))
            return false;
    }
    if (kind == Kind::KWrite) {
        // KTextEditor ends a saved file with a newline of its own unless told otherwise.
        QDir().mkpath(folder + QStringLiteral("/.config"));
        QFile config(folder + QStringLiteral("/.config/kwriterc"));
        if (!config.open(QIODevice::WriteOnly) ||
            config.write("[KTextEditor Document]\nNewline at End of File=false\n") < 0)
            return false;
    }
    SwaySession::handOver(folder);
    return true;
}

bool WaylandApplicationTarget::start() {
    const bool browser = kind == Kind::Chromium || kind == Kind::Firefox;
    if ((browser && !page.listen()) || !prepareFolder())
        return false;
    sway.prepare(process, programOf(kind), arguments(), folder);
    process.setProcessEnvironment(environment());
    process.setProcessChannelMode(kind == Kind::Zenity ? QProcess::SeparateChannels
                                                       : QProcess::MergedChannels);
    process.start();
    const bool mapped = isXClient(kind)
                            ? sway.xWindow(windowName(kind), kStartTimeoutMs).has_value()
                            : sway.window(windowName(kind), kStartTimeoutMs).has_value();
    if (!mapped || !QTest::qWaitFor([&] { return isFocused(); }, 5000))
        return false;
    if (browser)
        return page.waitForFocusedField();
    // A terminal's shell has set up its line discipline once the file exists.
    if (kind == Kind::Foot || kind == Kind::XTerm)
        return QTest::qWaitFor([&] { return QFile::exists(outputFile); }, 10000);
    return true;
}

bool WaylandApplicationTarget::focus() {
    return sway.command(criterion() + QStringLiteral(" focus")) &&
           QTest::qWaitFor([&] { return isFocused(); }, 5000);
}

QString WaylandApplicationTarget::criterion() const {
    return isXClient(kind) ? QStringLiteral("[class=%1]").arg(windowName(kind))
                           : QStringLiteral("[app_id=%1]").arg(windowName(kind));
}

bool WaylandApplicationTarget::isFocused() {
    const std::optional<QJsonObject> focused = sway.focusedWindow();
    if (!focused)
        return false;
    const QJsonValue name =
        isXClient(kind)
            ? focused->value(QStringLiteral("window_properties")).toObject().value("class")
            : focused->value(QStringLiteral("app_id"));
    return name.toString() == windowName(kind);
}

bool WaylandApplicationTarget::readsLive() const {
    return kind != Kind::KWrite && kind != Kind::Mousepad && kind != Kind::Zenity;
}

QByteArray WaylandApplicationTarget::fileContents() const {
    QFile file(outputFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<QByteArray> WaylandApplicationTarget::contents() const {
    if (kind == Kind::Chromium || kind == Kind::Firefox)
        return page.text();
    if (readsLive())
        return fileContents();
    return std::nullopt;
}

QByteArray WaylandApplicationTarget::finish(const QByteArray& expected,
                                            WaylandTestKeyboard& keyboard) {
    if (kind == Kind::Zenity) {
        keyboard.press(QStringLiteral("Return"));
        if (!ExternalCommand::waitForFinished(process, 5000))
            return {};
        return process.readAllStandardOutput().trimmed();
    }
    const bool editor = !readsLive();
    if (editor)
        keyboard.press(QStringLiteral("s"), WaylandTestKeyboard::control);
    const auto current = [&] { return editor ? fileContents() : contents().value_or(""); };
    // What it holds then is compared by the caller, whatever the wait found.
    (void)QTest::qWaitFor([&] { return current() == expected; }, 5000);
    QTest::qWait(150);
    return current();
}

QString WaylandApplicationTarget::output() {
    return QString::fromLocal8Bit(process.readAll()).right(2000);
}
