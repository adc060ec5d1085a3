#include "WaylandDataControlClipboard.h"

#include "Platform/Wayland/WaylandConnection.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <wayland-client.h>

namespace {

using Read = Result<PasteboardContents, PasteboardReadError>;

PasteboardReadError noAnswer() {
    return PasteboardReadError(PasteboardReadError::Kind::NoAnswer);
}

// Writes everything, then closes `fd`. A reader that hangs up early must not end this
// process: SIGPIPE stays blocked on the writing thread, and the write just fails.
void writeAndClose(int fd, const QByteArray& data) {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t count = ::write(fd, data.constData() + written, data.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        written += count;
    }
    ::close(fd);
}

} // namespace

struct WaylandDataControlClipboard::Served {
    WaylandDataControlClipboard* clipboard;
    zwlr_data_control_source_v1* source;
    PasteboardContents contents;
    std::vector<std::function<void()>> readCallbacks = {};
};

std::unique_ptr<WaylandDataControlClipboard>
WaylandDataControlClipboard::create(std::shared_ptr<WaylandConnection> connection) {
    if (!connection || !connection->dataControlManager() || !connection->seat())
        return nullptr;
    zwlr_data_control_device_v1* device = zwlr_data_control_manager_v1_get_data_device(
        connection->dataControlManager(), connection->seat());
    std::unique_ptr<WaylandDataControlClipboard> clipboard(
        new WaylandDataControlClipboard(connection, device));
    // The current selection arrives with the first round trip.
    if (!connection->roundtrip())
        return nullptr;
    return clipboard;
}

WaylandDataControlClipboard::WaylandDataControlClipboard(
    std::shared_ptr<WaylandConnection> connection, zwlr_data_control_device_v1* device)
    : connection(std::move(connection))
    , device(device) {
    static const zwlr_data_control_device_v1_listener listener = {
        &WaylandDataControlClipboard::introduceOffer,
        &WaylandDataControlClipboard::announceSelection, &WaylandDataControlClipboard::finish,
        nullptr};
    zwlr_data_control_device_v1_add_listener(device, &listener, this);
}

WaylandDataControlClipboard::~WaylandDataControlClipboard() {
    dropSelection();
    for (auto it = introducedOffers.begin(); it != introducedOffers.end(); ++it)
        zwlr_data_control_offer_v1_destroy(it.key());
    if (served)
        zwlr_data_control_source_v1_destroy(served->source);
    if (device)
        zwlr_data_control_device_v1_destroy(device);
    wl_display_flush(connection->display());
}

Read WaylandDataControlClipboard::contents(qsizetype byteLimit, QDeadlineTimer deadline) {
    // Events still queued may have replaced the selection.
    if (!connection->roundtrip())
        return Read::failure(noAnswer());
    if (served)
        return served->contents.byteSize() > byteLimit
                   ? Read::failure(PasteboardReadError(PasteboardReadError::Kind::TooLarge))
                   : Read::success(served->contents);
    PasteboardContents contents;
    for (const QString& type : std::as_const(selectionTypes)) {
        const Result<QByteArray, PasteboardReadError> data =
            receive(type, byteLimit - contents.byteSize(), deadline);
        if (!data.isSuccess())
            return Read::failure(data.error());
        contents.types.append(type);
        contents.representations.append({type, data.value(), type});
    }
    return Read::success(contents);
}

Result<QByteArray, PasteboardReadError>
WaylandDataControlClipboard::receive(const QString& type, qsizetype byteLimit,
                                     QDeadlineTimer deadline) {
    using Data = Result<QByteArray, PasteboardReadError>;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return Data::failure(noAnswer());
    zwlr_data_control_offer_v1_receive(selection, type.toUtf8().constData(), fds[1]);
    ::close(fds[1]);
    wl_display_flush(connection->display());
    QByteArray data;
    QElapsedTimer clock;
    clock.start();
    char buffer[65536];
    for (;;) {
        // A deadline that never ends has no remaining time (-1).
        const qint64 untilDeadline =
            deadline.isForever() ? qint64(answerTimeoutMs) : deadline.remainingTime();
        const qint64 left = std::min(answerTimeoutMs - clock.elapsed(), untilDeadline);
        pollfd readable{fds[0], POLLIN, 0};
        if (left <= 0 || ::poll(&readable, 1, int(left)) == 0)
            break;
        const ssize_t count = ::read(fds[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            ::close(fds[0]);
            return count == 0 ? Data::success(data) : Data::failure(noAnswer());
        }
        data.append(buffer, count);
        if (data.size() > byteLimit) {
            ::close(fds[0]);
            return Data::failure(PasteboardReadError(PasteboardReadError::Kind::TooLarge));
        }
    }
    ::close(fds[0]);
    return Data::failure(deadline.hasExpired()
                             ? PasteboardReadError(PasteboardReadError::Kind::TooSlow)
                             : noAnswer());
}

bool WaylandDataControlClipboard::setContents(const PasteboardContents& contents) {
    if (!device)
        return false;
    if (served)
        zwlr_data_control_source_v1_destroy(served->source);
    served.reset();
    if (contents.isEmpty()) {
        zwlr_data_control_device_v1_set_selection(device, nullptr);
        return connection->roundtrip();
    }
    zwlr_data_control_source_v1* source =
        zwlr_data_control_manager_v1_create_data_source(connection->dataControlManager());
    served = std::make_unique<Served>(Served{this, source, contents});
    static const zwlr_data_control_source_v1_listener listener = {
        &WaylandDataControlClipboard::sendData, &WaylandDataControlClipboard::cancelSource};
    zwlr_data_control_source_v1_add_listener(source, &listener, served.get());
    for (const QString& type : contents.types)
        zwlr_data_control_source_v1_offer(source, type.toUtf8().constData());
    zwlr_data_control_device_v1_set_selection(device, source);
    return connection->roundtrip();
}

void WaylandDataControlClipboard::notifyOnNextRead(std::function<void()> callback) {
    if (served)
        served->readCallbacks.push_back(std::move(callback));
}

void WaylandDataControlClipboard::dropSelection() {
    if (selection)
        zwlr_data_control_offer_v1_destroy(selection);
    selection = nullptr;
    selectionTypes.clear();
}

void WaylandDataControlClipboard::introduceOffer(void* data, zwlr_data_control_device_v1*,
                                                 zwlr_data_control_offer_v1* offer) {
    auto* self = static_cast<WaylandDataControlClipboard*>(data);
    static const zwlr_data_control_offer_v1_listener listener = {
        &WaylandDataControlClipboard::addOfferedType};
    self->introducedOffers.insert(offer, {});
    zwlr_data_control_offer_v1_add_listener(offer, &listener, self);
}

void WaylandDataControlClipboard::addOfferedType(void* data, zwlr_data_control_offer_v1* offer,
                                                 const char* type) {
    auto* self = static_cast<WaylandDataControlClipboard*>(data);
    const auto found = self->introducedOffers.find(offer);
    if (found != self->introducedOffers.end())
        found->append(QString::fromUtf8(type));
}

void WaylandDataControlClipboard::announceSelection(void* data, zwlr_data_control_device_v1*,
                                                    zwlr_data_control_offer_v1* offer) {
    auto* self = static_cast<WaylandDataControlClipboard*>(data);
    self->dropSelection();
    if (!offer)
        return;
    self->selection = offer;
    self->selectionTypes = self->introducedOffers.take(offer);
}

// The seat is gone: nothing more can be read or set.
void WaylandDataControlClipboard::finish(void* data, zwlr_data_control_device_v1* device) {
    auto* self = static_cast<WaylandDataControlClipboard*>(data);
    self->dropSelection();
    zwlr_data_control_device_v1_destroy(device);
    self->device = nullptr;
}

void WaylandDataControlClipboard::sendData(void* data, zwlr_data_control_source_v1*,
                                           const char* type, int fd) {
    auto* served = static_cast<Served*>(data);
    const PasteboardRepresentation* representation =
        served->contents.representation(QString::fromUtf8(type));
    const QByteArray bytes = representation ? representation->data : QByteArray();
    // The reader may take its time; the main thread must not wait for it.
    std::thread(writeAndClose, fd, bytes).detach();
    // A callback may replace the contents, and `served` with them.
    for (const std::function<void()>& callback : std::exchange(served->readCallbacks, {}))
        callback();
}

void WaylandDataControlClipboard::cancelSource(void* data, zwlr_data_control_source_v1* source) {
    auto* self = static_cast<Served*>(data)->clipboard;
    zwlr_data_control_source_v1_destroy(source);
    self->served.reset();
}
