#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class XwaylandSockets;

// A headless KWin of its own on a session bus of its own, where D-Bus starts the desktop's
// portal (with its KDE backend) and kglobalaccel on demand, as on a Plasma desktop. Everything
// runs as this process's user, in a runtime folder removed with the session.
class KWinSession {
public:
    // Empty when every program the session needs is installed; otherwise the first missing one.
    static QString missingProgram();

    enum class X11Applications { none, throughXwayland };

    // `keyboardLayouts`: the layouts of the session's keyboard, the first active, as XKB names
    // them ("us", "ru,us"). With X11 applications, KWin starts Xwayland for the first of them.
    explicit KWinSession(const QString& keyboardLayouts = QStringLiteral("us"),
                         X11Applications x11 = X11Applications::none);
    // After a failed test, prints what KWin and the services of its bus printed.
    ~KWinSession();
    KWinSession(const KWinSession&) = delete;
    KWinSession& operator=(const KWinSession&) = delete;

    bool isRunning() const { return running; }
    // A folder of the session's own, removed with it.
    QString folder() const { return runtime.path(); }
    // What a client of this session needs in its environment.
    QProcessEnvironment clientEnvironment(const QString& home) const;
    // The session bus, as this process joins it.
    QDBusConnection bus() const;
    // The resource class of the window KWin has made active, empty when none is; asked through
    // a KWin script, whose print lands in KWin's log.
    QString activeWindowClass();
    // Classes match whatever their case: KWin 5 lower-cases those of X11 windows, KWin 6 does not.
    bool waitForActiveWindow(const QString& windowClass, int timeoutMs = 5000);
    // What the desktop was asked to open (xdg-open's arguments), in order.
    QStringList openedUrls() const;
    // Whether KWin holds a script loaded under `plugin`.
    bool isScriptLoaded(const QString& plugin);

private:
    bool installDesktopEntry();
    bool recordOpenedUrls();
    bool startBus();
    bool grantRemoteDesktop();
    bool startMediaServer();
    bool startCompositor(const QString& keyboardLayouts);
    bool shareEnvironmentWithServices();
    QString connectionName() const;
    // A call of KWin's scripting service; an invalid message when KWin did not answer.
    QDBusMessage scripting(const QString& method, const QVariantList& arguments);

    QTemporaryDir runtime;
    QProcess busDaemon;
    std::unique_ptr<XwaylandSockets> xDisplay;
    QProcess pipewire;
    QProcess kwin;
    QString busAddress;
    bool running = false;
    int scriptsRun = 0;
};
