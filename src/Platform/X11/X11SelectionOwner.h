#pragma once

#include "Platform/Desktop/PasteboardContents.h"
#include "Platform/X11/X11Atoms.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11ServerTime.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Holds the CLIPBOARD selection on the input services' connection and hands its contents to
// every client that asks, exactly as they were given: each type with its bytes, its declared
// type and unit width. Large data goes out in increments (INCR), MULTIPLE requests are taken
// apart. Seeing the requests lets callers know when an application has read what we offer.
class X11SelectionOwner {
public:
    explicit X11SelectionOwner(std::shared_ptr<X11Connection> connection);
    ~X11SelectionOwner();
    X11SelectionOwner(const X11SelectionOwner&) = delete;
    X11SelectionOwner& operator=(const X11SelectionOwner&) = delete;

    // Takes the selection with these contents; true when the server made us its owner.
    bool own(const PasteboardContents& contents);
    // Leaves the selection without owner, whoever held it.
    void clear();
    // What we offer while we own the selection.
    const std::optional<PasteboardContents>& held() const { return offered; }
    // See Pasteboard::notifyOnNextRead.
    void notifyOnNextRead(std::function<void()> callback);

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

    void handle(const xcb_generic_event_t& event);
    void answer(const xcb_selection_request_event_t& request);
    // Writes the answer for `target` into the requestor's property; false when refused.
    bool convert(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target);
    bool convertMultiple(xcb_window_t requestor, xcb_atom_t property);
    void send(const PasteboardRepresentation& representation, xcb_window_t requestor,
              xcb_atom_t property);
    void continueTransfer(const xcb_property_notify_event_t& notify);
    void forgetTransfers(xcb_window_t requestor);
    void watch(xcb_window_t requestor, bool watched);
    void reportRead(quint64 ofGeneration);

    std::shared_ptr<X11Connection> connection;
    X11Atoms atoms;
    X11ServerTime serverTime;
    xcb_window_t window;
    xcb_atom_t clipboard;
    xcb_atom_t targets;
    xcb_atom_t timestamp;
    xcb_atom_t multiple;
    xcb_atom_t atomPair;
    xcb_atom_t incremental;
    X11Connection::EventHandlers::Token eventToken;
    std::optional<PasteboardContents> offered;
    xcb_timestamp_t ownedSince = XCB_CURRENT_TIME;
    // Counts the contents we have offered; a read reports only for the latest.
    quint64 generation = 0;
    std::function<void()> onRead;
    std::vector<Transfer> transfers;
};
