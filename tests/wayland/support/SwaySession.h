#pragma once

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

// A headless sway of its own, with the programs of the session. Sway refuses to run as root,
// so it and every client run as an unprivileged user, in a runtime folder that user owns.
class SwaySession {
public:
    static constexpr uint userId = 65534;
    static constexpr uint groupId = 65534;
    static constexpr QSize outputSize{1280, 800};

    // Empty when every program the session needs is installed; otherwise the first missing one.
    static QString missingProgram();

    // `extraConfig`: lines appended to the configuration, such as key bindings. With `xwayland`,
    // X clients run too, on the display that `xDisplay` names.
    explicit SwaySession(const QStringList& extraConfig = {}, bool xwayland = false);
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    bool isRunning() const { return !socketPath.isEmpty(); }
    // The compositor's socket, for clients in this process.
    QString socket() const { return socketPath; }
    // A folder the session's user may write, removed with the session.
    QString folder() const { return runtime.path(); }
    // What a client of this session needs in its environment.
    QProcessEnvironment clientEnvironment(const QString& home) const;
    // setpriv and its arguments: what runs a program as the session's user.
    static QStringList launcher();
    // Sets `process` up to run `program` as the session's user, as a client of this session.
    void prepare(QProcess& process, const QString& program, const QStringList& arguments,
                 const QString& home) const;
    // Gives the session's user `path` and everything below it.
    static void handOver(const QString& path);

    // A sway command through its IPC socket; false when sway refuses it.
    bool command(const QString& text);
    // The window tree's node with this app_id, once it is mapped.
    std::optional<QJsonObject> window(const QString& appId, int timeoutMs = 10000);
    // The same for an X client under Xwayland, by its window class.
    std::optional<QJsonObject> xWindow(const QString& windowClass, int timeoutMs = 10000);
    // The app_id of the focused window, empty when none has the focus.
    QString focusedAppId();
    // The focused window's node.
    std::optional<QJsonObject> focusedWindow();
    // DISPLAY for X clients of the session; empty without Xwayland.
    QString xDisplay();
    // The whole output, also saved as /tmp/mq-wayland/<test program>/<test>-<step>.png for a
    // person to look at.
    QImage screenshot(const QString& step);

private:
    QByteArray swaymsg(const QStringList& arguments);
    std::optional<QJsonObject> findWindow(const std::function<bool(const QJsonObject&)>& matches,
                                          int timeoutMs);

    QTemporaryDir runtime;
    QProcess sway;
    QString socketPath;
    QString ipcPath;
};
