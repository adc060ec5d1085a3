#include "DataServiceCheck.h"

#include "Managers/EmojiDataManager.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

const QString name = QStringLiteral("Data service");

// What the service answered: the catalogue, or why there is none.
struct Answer {
    std::optional<Manifest> manifest;
    QString problem;
};

Answer ask(const QUrl& manifestURL, std::chrono::milliseconds timeout) {
    QNetworkAccessManager network;
    QNetworkRequest request(manifestURL);
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status: the request never got an HTTP answer.
    if (!status.isValid())
        return {std::nullopt, reply->errorString()};
    if (status.toInt() != 200)
        return {std::nullopt, QStringLiteral("it answered with status %1").arg(status.toInt())};
    const auto decoded = Manifest::decode(reply->readAll());
    if (!decoded.isSuccess())
        return {std::nullopt,
                QStringLiteral("its manifest does not decode: %1").arg(decoded.error())};
    return {decoded.value(), {}};
}

} // namespace

DataServiceCheck::Outcome DataServiceCheck::run(const QUrl& baseURL,
                                                const std::optional<QString>& cacheDirectory,
                                                std::chrono::milliseconds timeout) {
    const QUrl manifestURL = EmojiDataManager::manifestURL(baseURL);
    const QString where = manifestURL.toDisplayString();
    QElapsedTimer elapsed;
    elapsed.start();
    const Answer answer = ask(manifestURL, timeout);
    if (answer.manifest)
        return {{name,
                 true,
                 true,
                 QStringLiteral("%1 answered in %2 ms with %3 emoji")
                     .arg(where)
                     .arg(elapsed.elapsed())
                     .arg(answer.manifest->emojisDict.size()),
                 {}},
                answer.manifest};

    const QString remedy =
        QStringLiteral("start the data service (\"sudo systemctl start marblequill-dataservice\" "
                       "where the package is installed, or marblequill-dataservice --root "
                       "<catalogue folder>), or point PRODUCTION_BASE_URL in secrets.txt "
                       "(/etc/marblequill/secrets.txt where the package is installed, else "
                       "share/marblequill/secrets.txt beside bin/) at a running one");
    const QString failed = QStringLiteral("%1: %2").arg(where, answer.problem);
    std::optional<Manifest> cached = cachedManifest(cacheDirectory);
    if (!cached)
        return {
            {name, false, true, failed + QStringLiteral("; no cached catalogue stands in"), remedy},
            std::nullopt};
    const qsizetype count = cached->emojisDict.size();
    return {{name, false, false,
             failed + QStringLiteral("; the cached catalogue (%1 emoji) stands in").arg(count),
             remedy},
            std::move(cached)};
}

std::optional<Manifest>
DataServiceCheck::cachedManifest(const std::optional<QString>& cacheDirectory) {
    if (!cacheDirectory)
        return std::nullopt;
    QFile file(EmojiDataManager::cachedManifestURL(*cacheDirectory));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto decoded = Manifest::decode(file.readAll());
    if (!decoded.isSuccess())
        return std::nullopt;
    return decoded.value();
}
