#pragma once

#include "ExternalWindow.h"

#include <QString>

#include <vector>

// A focused window of xev: it records every key press and release it receives, as the X
// server delivered them.
class XevWindow {
public:
    struct Key {
        bool press;
        int keycode;
        unsigned state;
        QString keysym;
    };

    XevWindow();

    bool isReady() const { return window.isReady(); }
    bool activate() const { return window.activate(); }
    const QString& windowId() const { return window.windowId(); }

    // The events received so far.
    const std::vector<Key>& keys();
    std::vector<Key> presses(const QString& keysym);
    // Waits until a press of `keysym` has arrived; presses sent before it have arrived too.
    bool waitForPress(const QString& keysym, int timeoutMs = 5000);
    void clear();

private:
    void read();

    ExternalWindow window;
    QString pending;
    std::vector<Key> received;
};
