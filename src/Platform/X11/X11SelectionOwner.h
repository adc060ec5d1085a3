#pragma once

#include "Platform/Desktop/PasteboardContents.h"
#include "Platform/X11/X11Atoms.h"

#include <QByteArray>

#include <xcb/xcb.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Holds the CLIPBOARD selection and hands its contents to every client that asks, exactly as
// they were given: each type with its bytes, its declared type and unit width. Large data goes
// out in increments (INCR), MULTIPLE requests are taken apart. It answers on a connection and
// a thread of its own, so that requests are served while the main thread waits, even when the
// request comes from this process's own toolkit (a paste into the search field). Seeing the
// requests tells when an application has read what we offer. When it goes, a clipboard
// manager, if the session runs one, is asked to keep the contents (ICCCM's SAVE_TARGETS).
class X11SelectionOwner {
public:
    // Null when no X server answers under that name (empty: $DISPLAY).
    static std::unique_ptr<X11SelectionOwner> open(const QByteArray& displayName);
    ~X11SelectionOwner();
    X11SelectionOwner(const X11SelectionOwner&) = delete;
    X11SelectionOwner& operator=(const X11SelectionOwner&) = delete;

    // Takes the selection with these contents; true when the server made us its owner.
    bool own(const PasteboardContents& contents);
    // Leaves the selection without owner, whoever held it.
    void clear();
    // What we offer while we own the selection; asks the server whether we still do.
    std::optional<PasteboardContents> held() const;
    // See Pasteboard::notifyOnNextRead; the callback runs on the main thread.
    void notifyOnNextRead(std::function<void()> callback, std::optional<quint64> readerWindow);
    // See Pasteboard::notifyOnAskBy; the callback runs on the main thread.
    void notifyOnAskBy(std::function<void()> callback, xcb_window_t readerWindow);

private:
    // Data going out in increments: one piece each time the requestor deletes the property.
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        uint8_t format;
        QByteArray data;
        qsizetype sent;
        // Which contents they belong to.
        quint64 generation;
    };
    // Work the main thread hands to the serving thread, with the answer it waits for.
    struct Command {
        enum class Kind { Own, Clear, HandOver, Stop };
        Kind kind;
        std::optional<PasteboardContents> contents = {};
        bool done = false;
        bool owned = false;
    };

    X11SelectionOwner(xcb_connection_t* connection, xcb_window_t root);
    void run(Command& command);
    void serve();
    void carryOut(Command& command);
    void takeOwnership(Command& command, xcb_timestamp_t time);
    // Asks the clipboard manager, if one runs, to keep a copy of what we offer, and answers its
    // requests until it has.
    void handOver(xcb_timestamp_t time);
    xcb_timestamp_t serverTime();
    void handle(const xcb_generic_event_t& event);
    // What is offered now, taken from under the lock.
    struct Offer {
        PasteboardContents contents;
        xcb_timestamp_t since;
        quint64 generation;
    };
    void answer(const xcb_selection_request_event_t& request);
    // Writes the answer for `target` into the requestor's property; false when refused.
    bool convert(const Offer& offer, xcb_window_t requestor, xcb_atom_t property,
                 xcb_atom_t target);
    bool convertMultiple(const Offer& offer, xcb_window_t requestor, xcb_atom_t property);
    void send(const PasteboardRepresentation& representation, quint64 ofGeneration,
              xcb_window_t requestor, xcb_atom_t property);
    void continueTransfer(const xcb_property_notify_event_t& notify);
    void forgetTransfers(xcb_window_t requestor);
    void watch(xcb_window_t requestor, bool watched);
    void reportRead(quint64 ofGeneration, xcb_window_t requestor);
    void noteAnswered(quint64 ofGeneration, xcb_window_t requestor);
    // With the lock held.
    bool askedBy(xcb_window_t readerWindow) const;
    static void callOnMainThread(std::function<void()> callback);
    // Whether two resources were made by the same application: by the same client (the server
    // hands each client a base of resource IDs, the bits outside the mask), or by two clients
    // of one process, as the server's resource extension tells. With the lock held.
    bool sameApplication(xcb_window_t first, xcb_window_t second) const;
    std::optional<uint32_t> processOf(uint32_t clientBase) const;
    // With the lock held.
    void dropContents();

    // After start-up only the serving thread reads its events; the main thread sends on it
    // and waits for replies of its own (xcb keeps the two apart).
    xcb_connection_t* connection;
    xcb_window_t window;
    X11Atoms atoms;
    xcb_atom_t clipboard;
    xcb_atom_t targets;
    xcb_atom_t timestamp;
    xcb_atom_t multiple;
    xcb_atom_t atomPair;
    xcb_atom_t incremental;
    xcb_atom_t wake;
    xcb_atom_t clipboardManager;
    xcb_atom_t saveTargets;
    std::vector<Transfer> transfers;

    // Shared by both threads.
    mutable std::mutex mutex;
    std::condition_variable answered;
    std::deque<Command*> commands;
    bool stopping = false;
    std::optional<PasteboardContents> offered;
    xcb_timestamp_t ownedSince = XCB_CURRENT_TIME;
    // Counts the contents we have offered; a read reports only for the latest.
    quint64 generation = 0;
    std::function<void()> onRead;
    // Only this window's client's reads count, where set.
    std::optional<xcb_window_t> onReadBy;
    // Clients' processes, as asked once each.
    mutable std::map<uint32_t, std::optional<uint32_t>> processByClient;
    // A window of each client whose request about the latest contents has been answered.
    std::vector<xcb_window_t> answeredRequestors;
    std::function<void()> onAsk;
    xcb_window_t onAskBy = XCB_WINDOW_NONE;

    std::thread server;
};
