#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// One shortcut bound through the desktop's GlobalShortcuts portal
// (org.freedesktop.portal.GlobalShortcuts), where the desktop offers it: the desktop owns the
// key and tells us when it is pressed.
class GlobalShortcutsPortal : public QObject {
    Q_OBJECT
public:
    static constexpr const char* shortcutId = "show-emoji-picker";

    // `onActivated` runs on the main thread at each press of the shortcut.
    GlobalShortcutsPortal(QDBusConnection bus, std::function<void()> onActivated,
                          QObject* parent = nullptr);

    // Asks the portal for a session and binds "Show emoji picker" with the preferred trigger
    // Ctrl+Super+Space. Does nothing when already asked; the answer comes later.
    void bind();
    bool isBound() const { return bound; }
    // The properties of our shortcut in a list of the portal's (a(sa{sv})), when it is there.
    static std::optional<QVariantMap> ourShortcutIn(const QVariant& shortcuts);

private slots:
    void handleActivated(const QDBusMessage& message);

private:
    // Calls `method` with `arguments`, whose last is the options map, and hands the results of
    // a granted request to `then`; a refusal or a missing portal is logged.
    void request(const QString& method, QVariantList arguments,
                 std::function<void(const QVariantMap&)> then);
    // What follows an answer that does not list our shortcut.
    using Step = void (GlobalShortcutsPortal::*)();

    void createSession();
    void listShortcuts();
    void bindShortcut();
    // Calls `method` on our session; bound where its answer lists the shortcut, else `next`.
    void askOnSession(const QString& method, QVariantList arguments, Step next);
    void bindUnlessListed(const QVariantMap& results, Step next);
    void reportUnbound();
    QVariant sessionHandle() const;
    void markBound();

    QDBusConnection bus;
    std::function<void()> onActivated;
    QString session;
    bool asked = false;
    bool bound = false;
};
