#include "AppDelegate.h"

#include "App/AboutPanel.h"
#include "App/HotkeyManager.h"
#include "App/MarblequillWindow.h"
#include "App/PermissionManager.h"
#include "App/PickerContentLayout.h"
#include "Managers/ClipboardManager.h"
#include "Managers/EmojiDataManager.h"
#include "Managers/InstallLocationChecker.h"
#include "Managers/RecentEmojisManager.h"
#include "Managers/TypeManager.h"
#include "Managers/UpdateManager.h"
#include "Managers/UserLanguage.h"
#include "Models/CatalogueList.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Input/InputPlatform.h"
#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"
#include "Search/SearchManager.h"
#include "Views/CategoryTabBar.h"
#include "Views/EmojiGridViewController.h"
#include "Views/EmojiSelectionAction.h"
#include "Views/FloatingToast.h"
#include "Views/SearchBarView.h"
#include "Views/SkinTonePopoverController.h"
#include "Views/SkinTonePreferences.h"
#include "Views/ToastView.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

namespace {

constexpr int kSearchDebounceMs = 50;
constexpr double kShowPickerDelaySeconds = 0.5;
// Long enough to read the hint on how to paste, which replaces typing where it is impossible.
constexpr int kPasteHintMs = 2500;
// From the press on the tray icon to the tray's report of the click: the button held, then the
// host's call over the session bus.
constexpr std::chrono::milliseconds kTrayClickSpan{1000};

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
    , options(std::move(options)) {}

AppDelegate::~AppDelegate() {
    if (categoryTabBar)
        categoryTabBar->setDelegate(nullptr);
    if (emojiGridViewController)
        emojiGridViewController->setDelegate(nullptr);
    delete mainMenu;
}

void AppDelegate::applicationDidFinishLaunching() {
    Log::line(QStringLiteral("[Marblequill] App launched"));
    setupMainMenu();
    setupPickerWindow();
    setupHotkey();
    TypeManager::shared().warnIfTypingUnavailable();
    setupNotificationObservers();
    loadEmojiManifest();
    initializeUpdater();
    InstallLocationChecker::checkInstallLocation();
    applyLaunchOptions();
}

void AppDelegate::applicationWillTerminate() {
    HotkeyManager::shared().stop();
}

// Linux desktops have no global application menu: the menu lives on the tray icon.
void AppDelegate::setupMainMenu() {
    mainMenu = new QMenu();
    mainMenu->addAction(QStringLiteral("About Marblequill"), this, &AppDelegate::showAboutPanel);
    mainMenu->addSeparator();
    mainMenu->addAction(QStringLiteral("Check for Updates..."), this,
                        [] { UpdateManager::shared().checkForUpdates(); });
    mainMenu->addSeparator();
    // No shortcut shown: a status notifier host draws this menu in its own process and keeps its
    // keys, so Ctrl+Q there would do nothing. The key equivalent works where the picker has the
    // keyboard.
    mainMenu->addAction(QStringLiteral("Quit Marblequill"), qApp, &QCoreApplication::quit);
    installQuitKeyEquivalent();

    trayIcon = new QSystemTrayIcon(applicationIcon(), this);
    trayIcon->setToolTip(QStringLiteral("Marblequill"));
    trayIcon->setContextMenu(mainMenu);
    connect(trayIcon, &QSystemTrayIcon::activated, this, &AppDelegate::handleTrayActivation);
    trayIcon->show();
    reportMissingTray();
}

// A plain click works the picker, as tray applications do; the menu is on the other button. The
// press on the icon is a click outside the panel, which has closed a shown panel by the time the
// tray reports the click (on its release, for a status notifier host): that click has toggled it.
void AppDelegate::handleTrayActivation(QSystemTrayIcon::ActivationReason reason) {
    if (reason != QSystemTrayIcon::Trigger || !pickerWindow)
        return;
    if (!pickerWindow->takeClosingClick(kTrayClickSpan))
        togglePicker();
}

// Ctrl+Q quits whenever a window of the picker has the keyboard: the panel after a click into
// it, its menu, an alert. Keys the user types into other applications never come here.
void AppDelegate::installQuitKeyEquivalent() {
    InputPlatform::current().eventMonitor().addLocal(
        InputEventMask::keyDown, [](const InputEvent& event) -> std::optional<InputEvent> {
            constexpr quint64 shortcutModifiers = ModifierFlag::Shift | ModifierFlag::Control |
                                                  ModifierFlag::Option | ModifierFlag::Command;
            if (event.keyCode != VirtualKey::Q ||
                (event.modifierFlags & shortcutModifiers) != ModifierFlag::Command)
                return event;
            QCoreApplication::quit();
            return std::nullopt;
        });
}

// Without a tray the menu has nowhere to appear: its entries are also the desktop entry's
// actions and these commands.
void AppDelegate::reportMissingTray() {
    if (QSystemTrayIcon::isSystemTrayAvailable())
        return;
    Log::line(QStringLiteral("[Marblequill] No system tray is available: \"About Marblequill\" "
                             "and \"Check for Updates...\" are run with \"marblequill --about\" "
                             "and \"marblequill --check-for-updates\""));
}

// The panel is modal: opened on a turn of its own, so that whatever asked for it returns first.
void AppDelegate::showAboutPanelSoon() {
    QPointer<AppDelegate> self(this);
    Dispatch::mainAsync([self] {
        if (self)
            self->showAboutPanel();
    });
}

void AppDelegate::showAboutPanel() {
    // The shown panel takes the keys, which belong to the About panel now.
    if (pickerWindow && pickerWindow->isVisible())
        pickerWindow->dismiss();
    AboutPanel::run();
}

void AppDelegate::setupPickerWindow() {
    // Recents are stored by code point and resolved against whatever catalogue is loaded. The
    // grid is their first reader; the manager logs what it loaded, so it is made no earlier.
    RecentEmojisManager::shared().setManifestSource(
        [] { return EmojiDataManager::shared().manifest(); });
    pickerWindow = std::make_unique<MarblequillWindow>(options);
    QWidget* container = pickerWindow->contentContainerView();
    if (!container)
        return;
    auto* searchBar = new SearchBarView(container);
    auto* tabBar = new CategoryTabBar(container);
    tabBar->setDelegate(this);
    emojiGridViewController = std::make_unique<EmojiGridViewController>();
    emojiGridViewController->setDelegate(this);
    new PickerContentLayout(container, searchBar, emojiGridViewController->view(), tabBar);
    searchBarView = searchBar;
    categoryTabBar = tabBar;
    pickerWindow->setSearchField(searchBar->internalSearchField());
    pickerWindow->setEmojiCollectionView(emojiGridViewController->internalCollectionView());
    pickerWindow->setPendingSearchDelivery([searchBar = QPointer<SearchBarView>(searchBar)] {
        if (searchBar)
            searchBar->deliverPendingSearch();
    });
}

void AppDelegate::setupHotkey() {
    QPointer<AppDelegate> self(this);
    HotkeyManager::shared().onHotkeyTriggered = [self] {
        if (self)
            self->togglePicker();
    };
    if (HotkeyManager::shared().start())
        return;
    PermissionManager& permissions = PermissionManager::shared();
    permissions.requestAccessibilityPermission();
    permissions.onPermissionGranted = [] { HotkeyManager::shared().start(); };
    permissions.startPollingForPermission();
}

void AppDelegate::setupNotificationObservers() {
    NotificationCenter::defaultCenter().addObserver(
        EmojiGridViewController::emojiSelectedNotification, this,
        [this](const Notification& notification) { handleEmojiSelected(notification); });
    NotificationCenter::defaultCenter().addObserver(
        RecentEmojisManager::recentsChangedNotification, this,
        [this](const Notification& notification) {
            if (searchManager)
                searchManager->setRecentCodepoints(
                    notification.userInfo.value(QStringLiteral("codepoints")).toStringList());
        });
    QPointer<AppDelegate> self(this);
    SkinTonePopoverController::shared().onSkinToneSelected = [self](SkinTone tone,
                                                                    const Emoji& emoji) {
        if (self)
            self->handleSkinToneSelected(tone, emoji);
    };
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
            self->installCatalogueThenRefresh();
        });
}

// The grid, the tabs and the search come up at once from the manifest, in the user's language
// when its names are cached; what the network brings later is applied when it arrives.
void AppDelegate::installCatalogueThenRefresh() {
    EmojiDataManager& data = EmojiDataManager::shared();
    const QString language = UserLanguage::translationAmong(
        data.cachedCatalogueList(CatalogueList::languagesFileName).value_or(QStringList()));
    if (!language.isEmpty())
        data.useCachedLocale(language);
    popularity =
        data.cachedCatalogueList(CatalogueList::popularityFileName).value_or(QStringList());
    installLoadedManifest();
    refreshCatalogueExtras();
}

// Only a language the catalogue lists is asked for.
void AppDelegate::refreshCatalogueExtras() {
    QPointer<AppDelegate> self(this);
    EmojiDataManager& data = EmojiDataManager::shared();
    data.fetchCatalogueList(CatalogueList::popularityFileName, [self](const QStringList& order) {
        if (self && order != self->popularity) {
            self->popularity = order;
            self->installSearch();
        }
    });
    data.fetchCatalogueList(CatalogueList::languagesFileName, [self](const QStringList& languages) {
        const QString language = UserLanguage::translationAmong(languages);
        if (!self || language.isEmpty())
            return;
        const std::optional<LocaleCatalog> before = EmojiDataManager::shared().locale();
        EmojiDataManager::shared().fetchLocale({language}, [self, before](bool found) {
            if (self && found && EmojiDataManager::shared().locale() != before)
                self->installLoadedManifest();
        });
    });
}

void AppDelegate::installLoadedManifest() {
    if (!EmojiDataManager::shared().manifest())
        return;
    if (emojiGridViewController)
        emojiGridViewController->reloadData();
    if (categoryTabBar)
        categoryTabBar->configure(EmojiDataManager::shared().displayCategories());
    installSearch();
}

void AppDelegate::installSearch() {
    const std::optional<Manifest>& manifest = EmojiDataManager::shared().manifest();
    if (!manifest)
        return;
    // Replacing the manager ends the previous one's pending work: it was its only owner.
    searchManager = std::make_unique<SearchManager>(*manifest, EmojiDataManager::shared().locale(),
                                                    kSearchDebounceMs, popularity);
    searchManager->setRecentCodepoints(RecentEmojisManager::shared().codepoints());
    if (searchBarView)
        searchBarView->connectTo(*searchManager);
}

void AppDelegate::initializeUpdater() {
    UpdateManager::shared();
    Log::line(
        QStringLiteral("[Marblequill] %1 updater initialized").arg(UpdateManager::updaterName()));
}

void AppDelegate::applyLaunchOptions() {
    setTargetApp(options);
    // With no picker running yet, toggling it means showing it.
    if (options.showPicker() || options.toggle()) {
        Log::line(QStringLiteral("[Marblequill] Showing picker due to %1 argument")
                      .arg(options.showPicker() ? QStringLiteral("--show-picker")
                                                : QStringLiteral("--toggle")));
        TypeManager::shared().storeFrontmostApp();
        QPointer<AppDelegate> self(this);
        Dispatch::after(kShowPickerDelaySeconds, this, [self] {
            if (self)
                self->showPicker();
        });
    }
    if (options.about())
        showAboutPanelSoon();
    if (options.checkForUpdates())
        UpdateManager::shared().checkForUpdates();
}

void AppDelegate::setTargetApp(const CommandLineOptions& given) {
    if (const std::optional<QString> target = given.targetApp()) {
        Log::line(QStringLiteral("[Marblequill] Setting target app to: %1").arg(*target));
        TypeManager::shared().setTargetApp(*target);
    }
}

void AppDelegate::applicationDidReceiveArguments(const CommandLineOptions& received) {
    setTargetApp(received);
    if (received.toggle())
        togglePicker();
    else if (received.showPicker() || !received.asksForAction())
        showPickerFromOutside();
    if (received.about())
        showAboutPanelSoon();
    if (received.checkForUpdates())
        UpdateManager::shared().checkForUpdates();
}

void AppDelegate::showPickerFromOutside() {
    if (!pickerWindow || pickerWindow->isVisible())
        return;
    TypeManager::shared().storeFrontmostApp();
    showPicker();
}

void AppDelegate::togglePicker() {
    if (!pickerWindow)
        return;
    if (pickerWindow->isVisible()) {
        pickerWindow->dismiss();
        return;
    }
    TypeManager::shared().storeFrontmostApp();
    resetPickerState();
    pickerWindow->showAtMouseLocation();
}

void AppDelegate::showPicker() {
    resetPickerState();
    if (pickerWindow)
        pickerWindow->showAtMouseLocation();
}

void AppDelegate::resetPickerState() {
    if (searchBarView)
        searchBarView->clear();
    if (emojiGridViewController) {
        emojiGridViewController->clearSearch();
        emojiGridViewController->scrollToTop(false);
    }
}

void AppDelegate::handleEmojiSelected(const Notification& notification) {
    const QVariant emojiValue = notification.userInfo.value(QStringLiteral("emoji"));
    const QVariant actionValue = notification.userInfo.value(QStringLiteral("action"));
    if (emojiValue.metaType() != QMetaType::fromType<Emoji>() ||
        actionValue.metaType() != QMetaType::fromType<EmojiSelectionAction>())
        return;
    const Emoji emoji = emojiValue.value<Emoji>();
    RecentEmojisManager::shared().addRecent(emoji.codepoint);
    const QString text =
        SkinTonePreferences::shared().preferredForm(emoji, EmojiDataManager::shared()).character;
    if (actionValue.value<EmojiSelectionAction>() == EmojiSelectionAction::copy) {
        ClipboardManager::shared().copyToClipboard(text, emoji);
        showCopiedToast();
        dismissPickerAfterSelection();
        return;
    }
    typeIntoTarget(text, emoji);
}

void AppDelegate::handleSkinToneSelected(SkinTone skinTone, const Emoji& emoji) {
    SkinTonePreferences::shared().setPreferredSkinTone(skinTone);
    const QString toned = skinTone.tonedCodepoint(emoji.codepoint);
    const std::optional<QString> text = SkinTone::codepointToChar(toned);
    if (!text) {
        Log::line(
            QStringLiteral("[Marblequill] Failed to convert skin-toned codepoint: %1").arg(toned));
        return;
    }
    RecentEmojisManager::shared().addRecent(emoji.codepoint);
    typeIntoTarget(*text, emoji);
}

void AppDelegate::typeIntoTarget(const QString& text, const Emoji& emoji) {
    if (!TypeManager::shared().canTypeIntoOtherApplications()) {
        copyForPastingByHand(text, emoji, TypeManager::shared().typingObstacle());
        return;
    }
    QPointer<AppDelegate> self(this);
    TypeManager::shared().typeCharacter(text, emoji, pickerWindow.get(),
                                        [self, text, emoji](bool typed) {
                                            if (!self)
                                                return;
                                            self->resetPickerState();
                                            if (!typed)
                                                self->offerAfterFailedTyping(text, emoji);
                                        });
}

// The panel has gone by now: the hint shows where it was, on a window of its own.
void AppDelegate::offerAfterFailedTyping(const QString& text, const Emoji& emoji) {
    Log::line(QStringLiteral("[Marblequill] Copied instead of typing: the emoji did not reach "
                             "the application"));
    if (!ClipboardManager::shared().copyToClipboard(text, emoji))
        return;
    const QPoint centre = pickerWindow ? pickerWindow->geometry().center() : QCursor::pos();
    FloatingToast::show(QStringLiteral("Copied. Paste with Ctrl+V"), kPasteHintMs, centre);
}

// Copied while the panel still has the keyboard focus, which a Wayland clipboard asks for. The
// panel stays until the hint has been read.
void AppDelegate::copyForPastingByHand(const QString& text, const Emoji& emoji,
                                       const QString& reason) {
    Log::line(QStringLiteral("[Marblequill] Copied instead of typing: %1").arg(reason));
    ClipboardManager::shared().copyToClipboard(text, emoji);
    QWidget* container = pickerWindow ? pickerWindow->contentContainerView() : nullptr;
    if (!container) {
        dismissPickerAfterSelection();
        return;
    }
    QPointer<AppDelegate> self(this);
    auto* toast = new ToastView(QStringLiteral("Copied. Paste with Ctrl+V"), kPasteHintMs);
    toast->showIn(container, std::nullopt, [self] {
        if (self)
            self->dismissPickerAfterSelection();
    });
}

void AppDelegate::showCopiedToast() {
    if (pickerWindow && pickerWindow->contentContainerView())
        ToastView::showCopied(pickerWindow->contentContainerView());
}

void AppDelegate::dismissPickerAfterSelection() {
    if (pickerWindow)
        pickerWindow->dismiss();
    resetPickerState();
}

void AppDelegate::categoryTabBarDidSelectCategory(CategoryTabBar*, const EmojiCategory& category) {
    if (emojiGridViewController)
        emojiGridViewController->scrollToCategory(category, true);
}

void AppDelegate::emojiGridViewControllerDidScrollToCategory(EmojiGridViewController*,
                                                             const EmojiCategory& category) {
    if (categoryTabBar)
        categoryTabBar->selectCategory(category.id, true);
}
