#pragma once

#include "ExternalWindow.h"

#include <optional>

// A GTK text entry (zenity --entry), focused: what it receives is what it prints on Return.
class ZenityEntry {
public:
    ZenityEntry();

    bool isReady() const { return window.isReady(); }
    bool isRunning();
    // Waits for zenity to end (after Return) and gives the text it printed.
    std::optional<QString> waitForOutput(int timeoutMs = 5000);

private:
    ExternalWindow window;
};
