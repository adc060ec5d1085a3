#include "PortalRequest.h"

#include "Platform/Wayland/DesktopPortal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace {

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// The path a request gets: the portal makes it from our unique name and the token we chose,
// so we listen there before asking and miss no answer.
QString requestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

QString nextToken() {
    static int count = 0;
    return QStringLiteral("marblequill%1").arg(++count);
}

} // namespace

PortalRequest::PortalRequest(Handler handler, QObject* parent)
    : QObject(parent)
    , handler(std::move(handler)) {}

void PortalRequest::send(QDBusConnection bus, const QString& interface, const QString& method,
                         QVariantList arguments, Handler handler, QObject* parent) {
    const QString token = nextToken();
    QVariantMap options = arguments.isEmpty() ? QVariantMap() : arguments.takeLast().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);

    auto* request = new PortalRequest(std::move(handler), parent);
    bus.connect(DesktopPortal::service, requestPath(bus, token), requestInterface,
                QStringLiteral("Response"), request, SLOT(handleResponse(uint, QVariantMap)));
    QDBusMessage call = DesktopPortal::methodCall(interface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), request);
    connect(watcher, &QDBusPendingCallWatcher::finished, request,
            [request](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                if (done->isError())
                    request->finish({std::nullopt, {}, done->error().message()});
            });
}

QString PortalRequest::describe(const Answer& answer, const QString& method) {
    if (!answer.response)
        return QStringLiteral("no answer to %1 (%2)").arg(method, answer.error);
    if (*answer.response == 1)
        return QStringLiteral("%1 was cancelled").arg(method);
    return QStringLiteral("%1 ended without a result (response %2)")
        .arg(method)
        .arg(*answer.response);
}

// The registration may answer after the wait has ended: what it continues with checks that the
// wait is still there.
PortalRequest::Answer PortalRequest::sendAndWait(const QDBusConnection& bus,
                                                 const QString& interface, const QString& method,
                                                 QVariantList arguments, int timeoutMs) {
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    auto answer = std::make_shared<std::optional<Answer>>();
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    DesktopPortal::whenRegistered(bus, [=]() mutable {
        if (!waiting)
            return;
        send(
            bus, interface, method, std::move(arguments),
            [answer, waiting](const Answer& answered) {
                *answer = answered;
                if (waiting)
                    waiting->quit();
            },
            waiting);
    });
    if (!*answer)
        loop.exec();
    return answer->value_or(
        Answer{std::nullopt, {}, QStringLiteral("no answer within %1 ms").arg(timeoutMs)});
}

void PortalRequest::handleResponse(uint response, const QVariantMap& results) {
    finish({response, results, {}});
}

void PortalRequest::finish(const Answer& answer) {
    if (finished)
        return;
    finished = true;
    handler(answer);
    deleteLater();
}
