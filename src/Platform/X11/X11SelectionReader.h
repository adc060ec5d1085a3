#pragma once

#include "Platform/Desktop/PasteboardContents.h"
#include "Platform/Desktop/PasteboardReadError.h"
#include "Platform/Foundation/Result.h"
#include "Platform/X11/X11Atoms.h"

#include <QByteArray>
#include <QStringList>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

// Reads the CLIPBOARD selection as any other client does, on a connection of its own, and
// waits for the owner's answers: use it where blocking is allowed (a thread of its own, or the
// main thread while no window of this process owns the selection). Large data arrives in
// increments (INCR).
class X11SelectionReader {
public:
    using Read = Result<PasteboardContents, PasteboardReadError>;
    using Clock = std::chrono::steady_clock;

    // An owner that has said nothing for this long is taken to have stopped answering.
    static constexpr std::chrono::milliseconds answerTimeout{1000};

    explicit X11SelectionReader(const QByteArray& displayName);
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    // Every target the owner offers, with its data, unless they total more than `byteLimit`
    // or the owner has not handed them all out by `deadline` (then TooSlow).
    Read readAll(qsizetype byteLimit, Clock::time_point deadline = Clock::time_point::max());
    // The data of one target; absent when there is no owner or it refuses.
    std::optional<QByteArray> read(const QByteArray& target, qsizetype byteLimit);
    // An owner sending in increments serves no one else until its transfer ends: one that a
    // read gave up on (too large, too slow) is taken to its end here, without keeping the data.
    // Blocks for as long as the owner keeps sending.
    void drainAbandonedTransfer();

private:
    struct Conversion {
        std::optional<PasteboardReadError> error;
        // Absent when the owner refused the target.
        std::optional<PasteboardRepresentation> representation;
    };

    bool isOpen() const;
    xcb_window_t owner();
    // The owner's TARGETS, in its order; absent when it does not say.
    std::optional<QStringList> offeredTargets();
    Conversion convert(const QByteArray& target, qsizetype byteLimit);
    Conversion receiveIncrements(const QByteArray& target, qsizetype byteLimit);
    // The error for an answer that did not come: the deadline's, or the owner's silence.
    PasteboardReadError missingAnswer() const;
    // Deletes the increment waiting in our property, unread; true when it was the last.
    bool discardIncrement();
    // Reads and deletes the property; absent when it holds more than `byteLimit` bytes.
    struct Property {
        xcb_atom_t type = XCB_ATOM_NONE;
        int format = 8;
        QByteArray data;
    };
    std::optional<Property> takeProperty(qsizetype byteLimit);
    // The next event that is `wanted`, waiting at most `answerTimeout` and never past the
    // deadline; others are dropped.
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>
    waitFor(const std::function<bool(const xcb_generic_event_t&)>& wanted);

    xcb_connection_t* connection = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    std::unique_ptr<X11Atoms> names;
    xcb_atom_t clipboard = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    xcb_atom_t incremental = XCB_ATOM_NONE;
    Clock::time_point deadline = Clock::time_point::max();
    // Whether the owner has answered anything yet: a silent one is not merely slow.
    bool ownerAnswered = false;
    // An increment transfer started and not taken to its end.
    bool transferAbandoned = false;
};
