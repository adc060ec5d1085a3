#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

// Keeps one running instance per display: the first start claims the channel, later starts
// hand their arguments to it, and the self-check asks it how it is. The channel is a name on the
// session bus, which one user's logins on several displays share; where there is no bus,
// a local socket in the user's runtime folder, held with a lock on a file beside it: the system
// drops the lock when its process ends in any way, so the socket of a crashed instance is taken
// over. Main thread only.
class InstanceChannel : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.marblequill.Marblequill")
public:
    enum class Claim {
        // This process holds the channel; argumentsReceived reports later starts.
        claimed,
        // Another instance holds it: send() reaches it.
        heldElsewhere,
        // Neither a bus nor the runtime folder can be used: every start runs on its own.
        unavailable,
    };

    struct Address {
        QString busService;
        // The socket's file; its lock file lies beside it.
        QString socketPath;

        // A session bus name and a socket for the display this process shows its windows on
        // (one user may run several X servers, and each gets a picker of its own).
        static Address forSession();
    };

    // What the holder tells the self-check about itself.
    using StatusProvider = std::function<QJsonObject()>;

    explicit InstanceChannel(Address address, QObject* parent = nullptr);
    ~InstanceChannel() override;

    Claim claim();
    // Hands `arguments` to the instance holding the channel; true once it has taken them. An
    // instance still starting up is waited for, up to `timeoutMs`.
    bool send(const QStringList& arguments, int timeoutMs = 5000);
    // Asks the instance holding the channel how it is; none when no instance answers within
    // `timeoutMs`.
    std::optional<QJsonObject> askStatus(int timeoutMs = 2000);
    // Held by this instance: what askStatus() of other processes gets.
    void setStatusProvider(StatusProvider provider) { statusProvider = std::move(provider); }
    // Why the last claim(), send() or askStatus() failed.
    QString errorString() const { return error; }
    // "session bus" or "local socket", once claimed or sent.
    QString routeName() const;

public slots:
    // Called over the bus by a later start; reported on a turn of its own, so the caller gets
    // its answer before anything here (an alert, say) runs.
    Q_SCRIPTABLE void handleArguments(const QStringList& arguments);
    // Called over the bus by askStatus(): the provider's answer as compact JSON.
    Q_SCRIPTABLE QString status() const;

signals:
    void argumentsReceived(const QStringList& arguments);

private:
    enum class Route { none, sessionBus, localSocket };

    Claim claimOnBus();
    Claim claimLocalSocket();
    bool sendOnBus(const QStringList& arguments, int timeoutMs);
    bool sendOnLocalSocket(const QStringList& arguments, int timeoutMs);
    std::optional<QJsonObject> askStatusOnBus(int timeoutMs);
    std::optional<QJsonObject> askStatusOnLocalSocket(int timeoutMs);
    // Writes one line to the holder's socket and reads its one-line answer.
    std::optional<QByteArray> exchangeOnLocalSocket(const QByteArray& line, int timeoutMs);
    void acceptConnections();
    void answer(QLocalSocket* socket, const QByteArray& line);
    void releaseLock();

    Address address;
    Route route = Route::none;
    QString error;
    // The open lock file while this process holds the socket; -1 otherwise.
    int lockDescriptor = -1;
    QLocalServer* server = nullptr;
    StatusProvider statusProvider;
};
