#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// What the server answers for one path.
struct ScriptedResponse {
    int status = 200;
    QByteArray body{};
    QList<QPair<QByteArray, QByteArray>> headers{};
    int delayMs = 0;
    // Sends the headers and half the body, then keeps the connection open without a word more.
    bool neverEnds = false;
    // Sends the headers and half the body, then closes the connection.
    bool cutOff = false;
};

// A real HTTP/1.1 server on 127.0.0.1, answering on the test's own event loop.
class ScriptedHttpServer : public QObject {
    Q_OBJECT
public:
    explicit ScriptedHttpServer(QObject* parent = nullptr);

    bool listen();
    QUrl baseUrl() const;
    // A URL on which nothing listens: connections are refused at once.
    static QUrl unreachableURL();

    void route(const QString& path, const ScriptedResponse& response);
    // How many requests reached `path` (all paths when empty).
    int requestCount(const QString& path = {}) const;
    QList<QByteArray> requestHeaders(const QString& path) const;

private:
    void accept();
    void readRequest(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const QString& path);

    QTcpServer server;
    QHash<QString, ScriptedResponse> routes;
    QList<QString> requestedPaths;
    QHash<QString, QList<QByteArray>> headersByPath;
};
