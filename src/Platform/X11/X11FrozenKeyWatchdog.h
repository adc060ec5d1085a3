#pragma once

#include "Platform/X11/X11Connection.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

// Keeps a busy main thread from freezing the keyboard. A press taken by a synchronous grab
// freezes the keyboard until the main thread answers it; when the main thread has not taken
// it up within `patience`, a thread of its own passes it on to the focused window exactly as
// a passed press is; so is every press after it at once, until the main thread catches up.
// Presses are known by their order on the connection, which the reading thread and the main
// thread see alike.
class X11FrozenKeyWatchdog {
public:
    static constexpr std::chrono::milliseconds patience{250};

    explicit X11FrozenKeyWatchdog(std::shared_ptr<X11Connection> connection);
    ~X11FrozenKeyWatchdog();
    X11FrozenKeyWatchdog(const X11FrozenKeyWatchdog&) = delete;
    X11FrozenKeyWatchdog& operator=(const X11FrozenKeyWatchdog&) = delete;

    // Whether the presses that arrive from now on freeze the keyboard (the grabs are
    // synchronous). Main thread.
    void setSynchronous(bool synchronous);
    // Main thread, for each press in the order they arrive: true when the main thread is to
    // answer it, false when the watchdog has passed it on already.
    bool takeUp();

private:
    void arrived(const xcb_generic_event_t& event);
    void watch();

    std::shared_ptr<X11Connection> connection;
    std::mutex mutex; // guards the members below
    std::condition_variable wakeUp;
    bool synchronous = false;
    bool stopping = false;
    quint64 arrivedPresses = 0;
    quint64 takenUpPresses = 0;
    struct Frozen {
        quint64 press;
        std::chrono::steady_clock::time_point deadline;
    };
    std::optional<Frozen> frozen;
    std::set<quint64> passedOn;
    std::thread thread;
};
