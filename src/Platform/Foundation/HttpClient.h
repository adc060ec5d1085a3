#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

struct HttpRequest {
    QUrl url;
    // Gives up when no data moves for this long; the platform default when absent.
    std::optional<int> timeoutMs{};
    // Gives up as soon as the body, after content decoding, would be longer; unlimited when
    // absent. Reported as a transport error.
    std::optional<qint64> maxBodyBytes{};
    // Asks the server (and any cache on the way) even when the stored copy looks fresh, as a
    // reload does; the answer still goes into the cache.
    bool bypassCache = false;
};

struct HttpResponse {
    // Set when the request failed before any response arrived (no connection, time-out).
    std::optional<QString> transportError;
    // False for a response that did not come over HTTP (a file: URL).
    bool isHttp = false;
    int statusCode = 0;
    // The body after content decoding.
    QByteArray body;
};

// The process-wide HTTP client: one QNetworkAccessManager with a disk cache that follows the
// HTTP caching headers. Qt asks for compressed bodies itself and decodes them. Main thread only.
class HttpClient : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const HttpResponse&)>;

    static HttpClient& shared();

    // Sends a GET; `completion` runs on the main thread, unless `context` is gone by then.
    void get(const HttpRequest& request, const QObject* context, Completion completion);

private:
    HttpClient();

    static void limitBody(QNetworkReply* reply, qint64 maxBytes);
    static HttpResponse responseOf(QNetworkReply* reply);

    QNetworkAccessManager* manager;
};
