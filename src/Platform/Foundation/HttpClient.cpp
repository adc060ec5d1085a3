#include "HttpClient.h"

#include "Paths.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {
// Set on a reply aborted for its size, to the limit it went past.
const char* const bodyLimitProperty = "mq.bodyLimit";
} // namespace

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
                                request.bypassCache ? QNetworkRequest::AlwaysNetwork
                                                    : QNetworkRequest::PreferNetwork);
    if (request.timeoutMs)
        networkRequest.setTransferTimeout(*request.timeoutMs);
    QNetworkReply* reply = manager->get(networkRequest);
    if (request.maxBodyBytes)
        limitBody(reply, *request.maxBodyBytes);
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

// The announced length refuses a long body before it arrives; the count of decoded bytes catches
// one without a length and one that decompresses to more.
void HttpClient::limitBody(QNetworkReply* reply, qint64 maxBytes) {
    const auto refuseBeyond = [reply, maxBytes](qint64 bytes) {
        if (bytes <= maxBytes || reply->property(bodyLimitProperty).isValid())
            return;
        reply->setProperty(bodyLimitProperty, maxBytes);
        reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuseBeyond] {
        refuseBeyond(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [refuseBeyond](qint64 received, qint64) { refuseBeyond(received); });
}

HttpResponse HttpClient::responseOf(QNetworkReply* reply) {
    HttpResponse response;
    if (const QVariant limit = reply->property(bodyLimitProperty); limit.isValid()) {
        response.transportError =
            QStringLiteral("Response body larger than %1 bytes").arg(limit.toLongLong());
        return response;
    }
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
