#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// A focused window of an X connection of its own that records the key presses it receives
// and when each arrived, on a thread of its own: it goes on recording while the test's main
// thread is blocked.
class KeyPressProbe {
public:
    struct Press {
        int keycode;
        std::chrono::steady_clock::time_point arrival;
    };

    KeyPressProbe();
    ~KeyPressProbe();
    KeyPressProbe(const KeyPressProbe&) = delete;
    KeyPressProbe& operator=(const KeyPressProbe&) = delete;

    bool isReady() const { return ready; }
    std::vector<Press> presses() const;

private:
    void record();

    xcb_connection_t* connection;
    xcb_window_t window = 0;
    bool ready = false;
    mutable std::mutex mutex;
    std::vector<Press> received;
    std::thread recorder;
};
