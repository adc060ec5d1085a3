#pragma once

#include "CommandLineOptions.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QMenu;
class SearchManager;
class QSystemTrayIcon;

// The application's delegate: runs the launch sequence and owns the picker's components.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(CommandLineOptions options, QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

private:
    void setupMainMenu();
    void loadEmojiManifest();
    void installLoadedManifest();
    void showAboutPanel();

    CommandLineOptions options;
    QMenu* mainMenu = nullptr;
    QSystemTrayIcon* trayIcon = nullptr;
    std::unique_ptr<SearchManager> searchManager;
};
