#pragma once

#include "CommandLineOptions.h"

#include "Views/CategoryTabBarDelegate.h"
#include "Views/EmojiGridViewControllerDelegate.h"
#include "Views/SkinTone.h"

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <memory>

class CategoryTabBar;
class EmojiGridViewController;
class MarblequillWindow;
class QMenu;
class SearchBarView;
class SearchManager;
struct Emoji;
struct Notification;

// The application's delegate: runs the launch sequence, assembles the picker and carries out
// what the user chooses in it.
class AppDelegate : public QObject,
                    public CategoryTabBarDelegate,
                    public EmojiGridViewControllerDelegate {
    Q_OBJECT
public:
    explicit AppDelegate(CommandLineOptions options, QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    // The arguments of a later start, handed over by it: show or toggle the picker, the About
    // panel, an update check. A start that asks for nothing of these shows the picker, as a
    // running application comes forward when it is started again.
    void applicationDidReceiveArguments(const CommandLineOptions& received);

    void showPicker();
    void togglePicker();

    MarblequillWindow* window() const { return pickerWindow.get(); }

    void categoryTabBarDidSelectCategory(CategoryTabBar* tabBar,
                                         const EmojiCategory& category) override;
    void emojiGridViewControllerDidScrollToCategory(EmojiGridViewController* controller,
                                                    const EmojiCategory& category) override;

private:
    void setupMainMenu();
    void setupPickerWindow();
    void setupHotkey();
    void setupNotificationObservers();
    void loadEmojiManifest();
    void installLoadedManifest();
    void initializeUpdater();
    void installCatalogueThenRefresh();
    void refreshCatalogueExtras();
    void installSearch();
    void applyLaunchOptions();
    void installQuitKeyEquivalent();
    void handleTrayActivation(QSystemTrayIcon::ActivationReason reason);
    void reportMissingTray();
    void showAboutPanel();
    void showAboutPanelSoon();
    void showPickerFromOutside();
    void setTargetApp(const CommandLineOptions& given);

    void resetPickerState();
    void handleEmojiSelected(const Notification& notification);
    void handleSkinToneSelected(SkinTone skinTone, const Emoji& emoji);
    void typeIntoTarget(const QString& text, const Emoji& emoji);
    void copyForPastingByHand(const QString& text, const Emoji& emoji, const QString& reason);
    // Where typing failed: the emoji on the clipboard, and a hint the user sees.
    void offerAfterFailedTyping(const QString& text, const Emoji& emoji);
    void showCopiedToast();
    void dismissPickerAfterSelection();

    CommandLineOptions options;
    QMenu* mainMenu = nullptr;
    QSystemTrayIcon* trayIcon = nullptr;
    std::unique_ptr<MarblequillWindow> pickerWindow;
    std::unique_ptr<EmojiGridViewController> emojiGridViewController;
    QPointer<SearchBarView> searchBarView;
    QPointer<CategoryTabBar> categoryTabBar;
    std::unique_ptr<SearchManager> searchManager;
    QStringList popularity;
};
