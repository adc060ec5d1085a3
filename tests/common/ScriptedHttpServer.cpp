#include "ScriptedHttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

ScriptedHttpServer::ScriptedHttpServer(QObject* parent)
    : QObject(parent) {
    connect(&server, &QTcpServer::newConnection, this, &ScriptedHttpServer::accept);
}

bool ScriptedHttpServer::listen() {
    return server.listen(QHostAddress::LocalHost, 0);
}

QUrl ScriptedHttpServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
}

void ScriptedHttpServer::route(const QString& path, const ScriptedResponse& response) {
    routes.insert(path, response);
}

int ScriptedHttpServer::requestCount(const QString& path) const {
    return path.isEmpty() ? requestedPaths.size() : requestedPaths.count(path);
}

QList<QByteArray> ScriptedHttpServer::requestHeaders(const QString& path) const {
    return headersByPath.value(path);
}

void ScriptedHttpServer::accept() {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void ScriptedHttpServer::readRequest(QTcpSocket* socket) {
    QByteArray buffered = socket->property("buffer").toByteArray() + socket->readAll();
    const qsizetype end = buffered.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("buffer", buffered);
        return;
    }
    socket->setProperty("buffer", QByteArray());
    const QList<QByteArray> lines = buffered.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    const QString path = QUrl::fromEncoded(requestLine.value(1)).path();
    requestedPaths.append(path);
    QList<QByteArray> headers;
    for (qsizetype i = 1; i < lines.size(); ++i)
        headers.append(lines.at(i).trimmed());
    headersByPath.insert(path, headers);
    const int delay = routes.value(path).delayMs;
    QTimer::singleShot(delay, socket, [this, socket, path] { respond(socket, path); });
}

void ScriptedHttpServer::respond(QTcpSocket* socket, const QString& path) {
    const auto found = routes.constFind(path);
    const ScriptedResponse response = found != routes.constEnd()
                                          ? *found
                                          : ScriptedResponse{404, "not found", {}, 0, false, false};
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Scripted\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (response.neverEnds || response.cutOff) {
        socket->write(response.body.left(response.body.size() / 2));
        if (response.cutOff)
            socket->disconnectFromHost();
        return;
    }
    socket->write(response.body);
    socket->disconnectFromHost();
}

QUrl ScriptedHttpServer::unreachableURL() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}
