#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

// One call to an xdg-desktop-portal interface and the single Response its request object sends
// back later. Deletes itself once answered.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    struct Answer {
        // 0 granted, 1 cancelled by the user, 2 ended otherwise; absent when the call failed.
        std::optional<uint> response;
        QVariantMap results;
        // Why the call failed, when it did.
        QString error;
    };
    using Handler = std::function<void(const Answer&)>;

    // Calls `method` of `interface` on the desktop portal. The last of `arguments` is the options
    // map, which gets the request's handle token. `handler` runs once, on the main thread.
    static void send(QDBusConnection bus, const QString& interface, const QString& method,
                     QVariantList arguments, Handler handler, QObject* parent);
    // What became of `method` when it was not granted, for a check's line.
    static QString describe(const Answer& answer, const QString& method);
    // The same, waiting up to `timeoutMs` for the answer in an event loop of its own, once the
    // application is registered with the portal: for checks, not for the running picker. An
    // answer that does not come in time is an error.
    static Answer sendAndWait(const QDBusConnection& bus, const QString& interface,
                              const QString& method, QVariantList arguments, int timeoutMs);

private slots:
    void handleResponse(uint response, const QVariantMap& results);

private:
    PortalRequest(Handler handler, QObject* parent);
    void finish(const Answer& answer);

    Handler handler;
    bool finished = false;
};
