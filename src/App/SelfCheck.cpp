#include "SelfCheck.h"

#include "App/DataServiceCheck.h"
#include "App/HotkeyManager.h"
#include "App/PickerStatus.h"
#include "App/UpdateFeedCheck.h"
#include "Managers/EmojiDataManager.h"
#include "Managers/UpdateManager.h"
#include "Platform/Desktop/EmojiFont.h"
#include "Platform/Foundation/InstanceChannel.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Session/PlatformSession.h"
#include "Platform/UI/IconTheme.h"
#include "Views/SearchBarView.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

constexpr std::chrono::milliseconds serviceTimeout = std::chrono::seconds(5);
// The size the tabs draw their symbols at.
constexpr int symbolSize = 18;

const QString hotkeyName = QStringLiteral("Ctrl+Super+Space");

SelfCheckResult emojiFont(const std::optional<Manifest>& manifest) {
    const QString name = QStringLiteral("Colour emoji font");
    const EmojiFont& font = EmojiFont::shared();
    if (!font.isAvailable())
        return {name, false, true,
                QStringLiteral("fontconfig finds no colour font for emoji, so every emoji is "
                               "downloaded as an image"),
                QStringLiteral("sudo apt install fonts-noto-color-emoji")};
    QString detail = QStringLiteral("%1 (%2)").arg(font.family(), font.fontFile().value_or(""));
    if (manifest) {
        const QList<Emoji> emojis = manifest->allEmojis();
        const auto drawn = std::count_if(emojis.begin(), emojis.end(), [&](const Emoji& emoji) {
            return EmojiDataManager::canRenderEmoji(emoji.character, font);
        });
        detail += QStringLiteral(" draws %1 of the catalogue's %2 emoji; the others are shown "
                                 "as images")
                      .arg(drawn)
                      .arg(emojis.size());
    } else {
        detail += QStringLiteral("; no catalogue to count the emoji it draws");
    }
    return {name, true, true, detail, {}};
}

// Debian 12 ships Qt's SVG icon engine in libqt6svg6; later releases in qt6-svg-plugins.
QString svgIconEnginePackage() {
    QFile release(QStringLiteral("/etc/os-release"));
    const QByteArray fields = release.open(QIODevice::ReadOnly) ? release.readAll() : QByteArray();
    const bool debian12 = fields.contains("\nID=debian") && fields.contains("VERSION_ID=\"12\"");
    return debian12 ? QStringLiteral("libqt6svg6") : QStringLiteral("qt6-svg-plugins");
}

bool hasOpaquePixel(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

// An SVG file of our own, drawn the way theme icons are.
SelfCheckResult svgIconEngine() {
    const QString name = QStringLiteral("SVG icon engine");
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/marblequill-check-XXXXXX.svg"));
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                           "<rect width='16' height='16' fill='black'/></svg>";
    const bool written = file.open() && file.write(svg) == svg.size() && file.flush();
    const QPixmap drawn = written ? QIcon(file.fileName()).pixmap(symbolSize) : QPixmap();
    if (!drawn.isNull() && hasOpaquePixel(drawn.toImage()))
        return {name, true, true, QStringLiteral("Qt draws SVG icons"), {}};
    return {name, false, true,
            QStringLiteral("Qt cannot draw SVG icons, so the tabs show emoji instead of symbols "
                           "and the menu button shows \"...\""),
            QStringLiteral("sudo apt install %1").arg(svgIconEnginePackage())};
}

// The symbols the search bar and the catalogue's tabs ask the icon theme for.
QStringList symbolNames(const std::optional<Manifest>& manifest) {
    QStringList names{SearchBarView::magnifierSymbols.first(), SearchBarView::menuSymbols.first()};
    if (manifest) {
        for (const EmojiCategory& category : manifest->categories)
            if (category.sfSymbolFallback && !names.contains(*category.sfSymbolFallback))
                names.append(*category.sfSymbolFallback);
    }
    return names;
}

// The desktop's theme first, then the one Qt falls back to; each with what it inherits.
QStringList themesInLookupOrder() {
    QStringList themes{QIcon::themeName()};
    if (!QIcon::fallbackThemeName().isEmpty() && !themes.contains(QIcon::fallbackThemeName()))
        themes.append(QIcon::fallbackThemeName());
    return themes;
}

// Which of `themes` draws `symbol` the way the picker looks it up; none when no theme does.
// Each theme is asked alone, so that a theme that is not installed is never named.
std::optional<QString> themeDrawing(const QString& symbol, const QStringList& themes) {
    const QString theme = QIcon::themeName();
    const QString fallback = QIcon::fallbackThemeName();
    std::optional<QString> drawing;
    QIcon::setFallbackThemeName(QString());
    for (const QString& candidate : themes) {
        QIcon::setThemeName(candidate);
        if (!QIcon::fromTheme(symbol).pixmap(symbolSize).isNull()) {
            drawing = candidate;
            break;
        }
    }
    QIcon::setThemeName(theme);
    QIcon::setFallbackThemeName(fallback);
    return drawing;
}

// "Adwaita draws all 11 symbols", or per theme in lookup order: "elementary draws 9, Adwaita 2
// of the 11 symbols".
QString drawnBy(const QStringList& themes, const std::map<QString, int>& counts, int total) {
    QStringList parts;
    for (const QString& theme : themes) {
        const auto found = counts.find(theme);
        if (found != counts.end())
            parts.append((parts.isEmpty() ? QStringLiteral("%1 draws %2") : QStringLiteral("%1 %2"))
                             .arg(theme)
                             .arg(found->second));
    }
    if (parts.isEmpty())
        return QStringLiteral("no theme draws any of the %1 symbols").arg(total);
    if (parts.size() == 1 && counts.begin()->second == total)
        return QStringLiteral("%1 draws all %2 symbols").arg(counts.begin()->first).arg(total);
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" of the %1 symbols").arg(total);
}

SelfCheckResult iconSymbols(const std::optional<Manifest>& manifest) {
    const QString name = QStringLiteral("Icon theme symbols");
    const QStringList names = symbolNames(manifest);
    const QStringList themes = themesInLookupOrder();
    std::map<QString, int> counts;
    QStringList missing;
    for (const QString& symbol : names) {
        if (const std::optional<QString> theme = themeDrawing(symbol, themes))
            ++counts[*theme];
        else
            missing.append(symbol);
    }
    const int total = static_cast<int>(names.size());
    QString detail = drawnBy(themes, counts, total);
    if (!counts.contains(themes.first()))
        detail += QStringLiteral(" (the desktop's theme %1 draws none)").arg(themes.first());
    if (missing.isEmpty())
        return {name, true, true, detail, {}};
    return {name, false, true,
            detail + QStringLiteral("; missing: %1").arg(missing.join(QStringLiteral(", "))),
            QStringLiteral("sudo apt install adwaita-icon-theme %1 (its symbols are SVG)")
                .arg(svgIconEnginePackage())};
}

SelfCheckResult systemTray() {
    const QString name = QStringLiteral("System tray");
    if (QSystemTrayIcon::isSystemTrayAvailable())
        return {name, true, false, QStringLiteral("the picker's menu lives on its tray icon"), {}};
    return {name, false, false,
            QStringLiteral("none on this display; About and \"Check for Updates...\" are the menu "
                           "entry's actions, or \"marblequill --about\" and \"marblequill "
                           "--check-for-updates\""),
            QStringLiteral("run a panel with a notification area, or GNOME's AppIndicator "
                           "extension")};
}

SelfCheckResult sessionBus() {
    const QString name = QStringLiteral("Session bus");
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        return {name, true, false, QStringLiteral("connected as %1").arg(bus.baseService()), {}};
    return {name, false, false,
            QStringLiteral("none (%1); a second start finds the running picker through a local "
                           "socket instead")
                .arg(bus.lastError().message()),
            QStringLiteral("sudo apt install dbus-user-session, or start the session with "
                           "dbus-run-session")};
}

// The hot key reaches only a picker that runs; a picker on another display has its own.
SelfCheckResult runningPicker(const std::optional<PickerStatus>& status) {
    const QString name = QStringLiteral("Picker on this display");
    if (!status)
        return {name, false, false,
                QStringLiteral("none runs, so %1 opens nothing").arg(hotkeyName),
                QStringLiteral("start Marblequill from the applications menu; its login entry "
                               "starts it at every login")};
    const QString running = QStringLiteral("Marblequill %1 runs (process %2)")
                                .arg(status->version)
                                .arg(status->processId);
    if (status->holdsHotkey)
        return {name,
                true,
                false,
                running + QStringLiteral(" and holds its hot key %1").arg(hotkeyName),
                {}};
    return {name, false, false,
            running +
                QStringLiteral(" without its hot key %1, which it could not take").arg(hotkeyName),
            QStringLiteral("see the hot key line; \"marblequill --toggle\" opens the picker "
                           "meanwhile")};
}

// The alerts' buttons open the download page and folders through it.
SelfCheckResult xdgOpen() {
    const QString name = QStringLiteral("xdg-open");
    const QString found = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!found.isEmpty())
        return {name, true, false, QStringLiteral("%1 opens pages and folders").arg(found), {}};
    return {name, false, false,
            QStringLiteral("not installed, so the alerts' buttons open no page or folder"),
            QStringLiteral("sudo apt install xdg-utils")};
}

bool canWriteInto(const QString& folder) {
    if (!QDir().mkpath(folder))
        return false;
    QTemporaryFile probe(folder + QStringLiteral("/.marblequill-check-XXXXXX"));
    return probe.open() && probe.write("x", 1) == 1 && probe.flush();
}

SelfCheckResult writableFolder(const QString& name, const std::optional<QString>& folder,
                               const QString& variable) {
    const QString remedy =
        QStringLiteral("make the folder writable for this user, or set %1 to a writable folder")
            .arg(variable);
    if (!folder)
        return {name, false, true, QStringLiteral("no per-user folder: HOME is not set"), remedy};
    if (canWriteInto(*folder))
        return {name, true, true, QStringLiteral("%1 is writable").arg(*folder), {}};
    return {name, false, true, QStringLiteral("%1 cannot be written").arg(*folder), remedy};
}

bool isMissing(const SelfCheckResult& result) {
    return !result.ok && result.required;
}

} // namespace

bool SelfCheck::isAskedFor(int argc, char** argv) {
    return std::any_of(argv + 1, argv + argc,
                       [](const char* argument) { return std::strcmp(argument, "--check") == 0; });
}

void SelfCheck::prepare() {
    if (!PlatformSession::canReachDisplay())
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int SelfCheck::run() {
    Log::line(
        QStringLiteral("Marblequill %1 self-check").arg(QCoreApplication::applicationVersion()));
    const std::vector<SelfCheckResult> found = results();
    for (const SelfCheckResult& result : found)
        Log::line(line(result));
    Log::line(verdict(found));
    return exitCode(found);
}

std::vector<SelfCheckResult> SelfCheck::results() {
    IconTheme::installFallback();
    const std::optional<PickerStatus> picker = askRunningPicker();
    std::vector<SelfCheckResult> results = PlatformSession::check(
        HotkeyManager::shortcut(), hotkeyName, picker && picker->holdsHotkey);
    const DataServiceCheck::Outcome service =
        DataServiceCheck::run(EmojiDataManager::productionBaseURL(),
                              EmojiDataManager::defaultCacheDirectory(), serviceTimeout);
    const QString settingsFolder = QFileInfo(UserDefaults::standard().fileName()).absolutePath();
    results.insert(
        results.end(),
        {emojiFont(service.manifest), svgIconEngine(), iconSymbols(service.manifest), systemTray(),
         sessionBus(), runningPicker(picker), xdgOpen(), service.result,
         UpdateFeedCheck::run(UpdateManager::feedURLBeside(EmojiDataManager::productionBaseURL()),
                              QCoreApplication::applicationVersion(), serviceTimeout),
         writableFolder(QStringLiteral("Settings folder"), settingsFolder,
                        QStringLiteral("XDG_CONFIG_HOME")),
         writableFolder(QStringLiteral("Cache folder"), EmojiDataManager::defaultCacheDirectory(),
                        QStringLiteral("XDG_DATA_HOME"))});
    return results;
}

// Over the channel the picker holds for later starts, which the check never claims.
std::optional<PickerStatus> SelfCheck::askRunningPicker() {
    InstanceChannel channel(InstanceChannel::Address::forSession());
    const std::optional<QJsonObject> answer = channel.askStatus();
    return answer ? PickerStatus::fromJson(*answer) : std::nullopt;
}

QString SelfCheck::line(const SelfCheckResult& result) {
    const QString status = result.ok         ? QStringLiteral("[ ok ]")
                           : result.required ? QStringLiteral("[FAIL]")
                                             : QStringLiteral("[warn]");
    QString text = QStringLiteral("%1 %2: %3").arg(status, result.name, result.detail);
    if (!result.ok && !result.remedy.isEmpty())
        text += QStringLiteral(". To fix: %1").arg(result.remedy);
    return text;
}

QString SelfCheck::verdict(const std::vector<SelfCheckResult>& results) {
    QStringList missing;
    for (const SelfCheckResult& result : results)
        if (isMissing(result))
            missing.append(result.name);
    if (missing.isEmpty())
        return QStringLiteral("Everything the picker needs is there.");
    return QStringLiteral("Missing what the picker needs: %1.")
        .arg(missing.join(QStringLiteral(", ")));
}

int SelfCheck::exitCode(const std::vector<SelfCheckResult>& results) {
    return std::any_of(results.begin(), results.end(), isMissing) ? 1 : 0;
}
