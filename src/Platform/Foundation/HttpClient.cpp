#include "HttpClient.h"

#include "Paths.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

HttpClient& HttpClient::shared() {
    static HttpClient* client = new HttpClient();
    return *client;
}

HttpClient::HttpClient()
    : manager(new QNetworkAccessManager(this)) {
    if (const auto caches = Paths::caches()) {
        auto* cache = new QNetworkDiskCache(manager);
        cache->setCacheDirectory(*caches + QStringLiteral("/Marblequill/http"));
        manager->setCache(cache);
    }
}

void HttpClient::get(const HttpRequest& request, const QObject* context, Completion completion) {
    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                QNetworkRequest::PreferNetwork);
    if (request.timeoutMs)
        networkRequest.setTransferTimeout(*request.timeoutMs);
    QNetworkReply* reply = manager->get(networkRequest);
    QPointer<const QObject> guard(context);
    const bool hasContext = context != nullptr;
    connect(reply, &QNetworkReply::finished, this,
            [reply, guard, hasContext, completion = std::move(completion)] {
                reply->deleteLater();
                if (hasContext && !guard)
                    return;
                completion(responseOf(reply));
            });
}

HttpResponse HttpClient::responseOf(QNetworkReply* reply) {
    HttpResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Connection and proxy errors (Qt numbers them below 200) after the status line mean the
    // body was cut short: a failed transfer, not a response.
    const bool transferFailed = reply->error() != QNetworkReply::NoError &&
                                reply->error() < QNetworkReply::ContentAccessDenied;
    if (status.isValid() && !transferFailed) {
        // An HTTP error status is a response, not a transport failure.
        response.isHttp = true;
        response.statusCode = status.toInt();
        response.body = reply->readAll();
        return response;
    }
    if (reply->error() != QNetworkReply::NoError) {
        response.transportError = reply->errorString();
        return response;
    }
    response.body = reply->readAll();
    return response;
}
