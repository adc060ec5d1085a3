#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <deque>
#include <functional>

// A keyboard-only session of the desktop's RemoteDesktop portal
// (org.freedesktop.portal.RemoteDesktop), where the desktop offers one (GNOME, KDE Plasma): the
// user grants it once, then key presses sent through it reach the focused window. Where the
// portal can, the grant outlives the process: the next start resumes it without asking.
class RemoteDesktopPortal : public QObject {
    Q_OBJECT
public:
    // Closed: granted, then ended by the desktop (the user stopped it from the desktop's
    // indicator) or refusing keys.
    enum class State { idle, asking, granted, refused, unavailable, closed };

    explicit RemoteDesktopPortal(QDBusConnection bus, QObject* parent = nullptr);

    // Asks for the session: the desktop may show its permission dialog. `onSettled` runs once,
    // on the main thread, when the answer is known.
    void start(std::function<void()> onSettled = {});
    State state() const { return current; }
    // Asks for a new session once the last one was closed; the desktop may ask the user again.
    void askAgainIfClosed();
    // Why the session is not granted, for the log; empty once it is.
    QString obstacle() const;

    // Presses (`pressed`) or releases a key, after the keys sent before it; false without a
    // granted session. A key code (evdev) names a key of the keyboard, whatever the layout; a
    // keysym names what the key types, which the desktop has to find a key for.
    bool sendKeycode(int evdevCode, bool pressed);
    bool sendKeysym(quint32 keysym, bool pressed);

private slots:
    void handleClosed();

private:
    void readVersion();
    void createSession();
    void selectDevices();
    QVariantMap deviceOptions();
    void startSession();
    void keepRestoreToken(const QString& token);
    void followSession(bool follow);
    void lose(const QString& why);
    QVariant sessionHandle() const;
    void request(const QString& method, QVariantList arguments,
                 std::function<void(const QVariantMap&)> then);
    void settle(State state, const QString& why = {});
    struct PendingKey {
        QString method;
        int code;
        bool pressed;
    };
    bool queueKey(PendingKey key);
    void sendNextKey();

    QDBusConnection bus;
    QString session;
    State current = State::idle;
    // The portal interface's version, known once the session is asked for.
    uint version = 1;
    // Whether the stored restore token went to this session, which uses it up.
    bool tokenOffered = false;
    QString why;
    std::function<void()> onSettled;
    std::deque<PendingKey> pendingKeys;
    bool keyInFlight = false;
};
