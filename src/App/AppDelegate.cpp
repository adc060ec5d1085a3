#include "AppDelegate.h"

#include "Managers/EmojiDataManager.h"
#include "Managers/RecentEmojisManager.h"
#include "Platform/Foundation/Log.h"
#include "Search/SearchManager.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QSystemTrayIcon>

namespace {

constexpr int kSearchDebounceMs = 50;

QIcon applicationIcon() {
    const QIcon themed = QIcon::fromTheme(QStringLiteral("face-smile"));
    if (!themed.isNull())
        return themed;
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xF5, 0xC2, 0x42));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 28, 28);
    return QIcon(pixmap);
}

} // namespace

AppDelegate::AppDelegate(CommandLineOptions options, QObject* parent)
    : QObject(parent)
    , options(std::move(options)) {
    // Recents are stored by code point and resolved against whatever catalogue is loaded.
    RecentEmojisManager::shared().setManifestSource(
        [] { return EmojiDataManager::shared().manifest(); });
}

AppDelegate::~AppDelegate() {
    delete mainMenu;
}

void AppDelegate::applicationDidFinishLaunching() {
    Log::line(QStringLiteral("[Marblequill] App launched"));
    setupMainMenu();
    loadEmojiManifest();
}

void AppDelegate::applicationWillTerminate() {}

// Linux desktops have no global application menu: the menu lives on the tray icon.
void AppDelegate::setupMainMenu() {
    mainMenu = new QMenu();
    mainMenu->addAction(QStringLiteral("About Marblequill"), this, &AppDelegate::showAboutPanel);
    mainMenu->addSeparator();
    QAction* checkForUpdates = mainMenu->addAction(QStringLiteral("Check for Updates..."));
    checkForUpdates->setEnabled(false);
    mainMenu->addSeparator();
    QAction* quit =
        mainMenu->addAction(QStringLiteral("Quit Marblequill"), qApp, &QCoreApplication::quit);
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));

    trayIcon = new QSystemTrayIcon(applicationIcon(), this);
    trayIcon->setToolTip(QStringLiteral("Marblequill"));
    trayIcon->setContextMenu(mainMenu);
    trayIcon->show();
}

void AppDelegate::showAboutPanel() {
    QMessageBox::about(nullptr, QStringLiteral("About Marblequill"),
                       QStringLiteral("<b>Marblequill</b> %1<br>A desktop emoji palette.")
                           .arg(QCoreApplication::applicationVersion()));
}

void AppDelegate::loadEmojiManifest() {
    QPointer<AppDelegate> self(this);
    EmojiDataManager::shared().fetchManifest(
        false, [self](const std::optional<ManifestError>& error) {
            if (!self)
                return;
            if (error) {
                Log::line(QStringLiteral("[Marblequill] Failed to load manifest: %1")
                              .arg(error->debugDescription()));
                return;
            }
            Log::line(QStringLiteral("[Marblequill] Manifest loaded successfully"));
            self->installLoadedManifest();
        });
}

void AppDelegate::installLoadedManifest() {
    const std::optional<Manifest>& manifest = EmojiDataManager::shared().manifest();
    if (!manifest)
        return;
    // Replacing the manager ends the previous one's pending work: it was its only owner.
    searchManager = std::make_unique<SearchManager>(*manifest, kSearchDebounceMs);
}
