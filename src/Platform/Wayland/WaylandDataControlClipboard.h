#pragma once

#include "Platform/Desktop/PasteboardContents.h"
#include "Platform/Desktop/PasteboardReadError.h"
#include "Platform/Foundation/Result.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class WaylandConnection;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_offer_v1;
struct zwlr_data_control_source_v1;

// The seat's clipboard seen and set through the compositor's data-control protocol, which
// needs no focused window: what another application copied can be read whole and put back
// after our panel has gone. Main thread only.
class WaylandDataControlClipboard {
public:
    // How long a reading waits for the owner to hand out all its data.
    static constexpr int answerTimeoutMs = 2000;

    // Null when the compositor offers no data control or the connection has no seat.
    static std::unique_ptr<WaylandDataControlClipboard>
    create(std::shared_ptr<WaylandConnection> connection);
    ~WaylandDataControlClipboard();
    WaylandDataControlClipboard(const WaylandDataControlClipboard&) = delete;
    WaylandDataControlClipboard& operator=(const WaylandDataControlClipboard&) = delete;

    // Every offered MIME type of the current selection with its bytes, unless they total
    // more than `byteLimit` or the owner has not handed them all out by `deadline`. Empty
    // contents when the clipboard is empty.
    Result<PasteboardContents, PasteboardReadError>
    contents(qsizetype byteLimit,
             QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    // Offers exactly these types with these bytes until another client replaces them; empty
    // contents clear the clipboard. False when the compositor is gone.
    bool setContents(const PasteboardContents& contents);
    // Whether our own source holds the clipboard now.
    bool servesSelection() const { return served != nullptr; }
    // Runs `callback` once, on the main thread, right after a client has been handed data of
    // what we offer now; never once other contents replace ours. The compositor does not say
    // which client reads.
    void notifyOnNextRead(std::function<void()> callback);

private:
    struct Served;

    WaylandDataControlClipboard(std::shared_ptr<WaylandConnection> connection,
                                zwlr_data_control_device_v1* device);
    Result<QByteArray, PasteboardReadError> receive(const QString& type, qsizetype byteLimit,
                                                    QDeadlineTimer deadline);
    void dropSelection();

    static void introduceOffer(void* data, zwlr_data_control_device_v1* device,
                               zwlr_data_control_offer_v1* offer);
    static void announceSelection(void* data, zwlr_data_control_device_v1* device,
                                  zwlr_data_control_offer_v1* offer);
    static void finish(void* data, zwlr_data_control_device_v1* device);
    static void addOfferedType(void* data, zwlr_data_control_offer_v1* offer, const char* type);
    static void sendData(void* data, zwlr_data_control_source_v1* source, const char* type, int fd);
    static void cancelSource(void* data, zwlr_data_control_source_v1* source);

    std::shared_ptr<WaylandConnection> connection;
    zwlr_data_control_device_v1* device;
    // Offers announced but not yet made the selection, with the types each declared.
    QHash<zwlr_data_control_offer_v1*, QStringList> introducedOffers;
    zwlr_data_control_offer_v1* selection = nullptr;
    QStringList selectionTypes;
    // What we offer while our source holds the clipboard; reading it back must not ask our
    // own connection, which answers only once this thread returns to its event loop.
    std::unique_ptr<Served> served;
};
