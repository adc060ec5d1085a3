#include "X11FrozenKeyWatchdog.h"

X11FrozenKeyWatchdog::X11FrozenKeyWatchdog(std::shared_ptr<X11Connection> connection)
    : connection(std::move(connection))
    , thread([this] { watch(); }) {
    this->connection->setArrivalWatcher(
        [this](const xcb_generic_event_t& event) { arrived(event); });
}

X11FrozenKeyWatchdog::~X11FrozenKeyWatchdog() {
    connection->setArrivalWatcher(nullptr);
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wakeUp.notify_all();
    thread.join();
}

void X11FrozenKeyWatchdog::setSynchronous(bool isSynchronous) {
    std::lock_guard lock(mutex);
    synchronous = isSynchronous;
}

bool X11FrozenKeyWatchdog::takeUp() {
    std::lock_guard lock(mutex);
    const quint64 press = ++takenUpPresses;
    if (frozen && frozen->press == press)
        frozen.reset();
    return passedOn.erase(press) == 0;
}

// On the reading thread.
void X11FrozenKeyWatchdog::arrived(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) != XCB_KEY_PRESS)
        return;
    std::lock_guard lock(mutex);
    const quint64 press = ++arrivedPresses;
    if (!synchronous)
        return;
    // While the main thread has not caught up with a press passed on already, it is still
    // busy: waiting for it again would only slow the typing down.
    const auto wait = passedOn.empty() ? patience : std::chrono::milliseconds(0);
    frozen = Frozen{press, std::chrono::steady_clock::now() + wait};
    wakeUp.notify_all();
}

void X11FrozenKeyWatchdog::watch() {
    std::unique_lock lock(mutex);
    while (!stopping) {
        if (!frozen) {
            wakeUp.wait(lock);
            continue;
        }
        if (wakeUp.wait_until(lock, frozen->deadline) != std::cv_status::timeout || !frozen ||
            std::chrono::steady_clock::now() < frozen->deadline)
            continue;
        passedOn.insert(frozen->press);
        frozen.reset();
        xcb_allow_events(connection->handle(), XCB_ALLOW_REPLAY_KEYBOARD, XCB_CURRENT_TIME);
        xcb_flush(connection->handle());
    }
}
