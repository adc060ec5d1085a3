#pragma once

#include "ExternalWindow.h"

#include <optional>

// A GTK text entry (zenity --entry), focused: what it receives is what it prints on Return.
class ZenityEntry {
public:
    ZenityEntry();

    // The installed zenity's major version: 3 is GTK 3 (Debian 12), 4 is GTK 4 (Debian 13), whose
    // windows differ in class and layout. Absent when it cannot be read.
    static std::optional<int> majorVersion();
    // The class part of WM_CLASS that the installed zenity gives its windows: "Zenity" from
    // GTK 3, "zenity" from GTK 4. Empty when its version cannot be read.
    static QString windowClass();

    bool isReady() const { return window.isReady(); }
    bool isRunning();
    // Waits for zenity to end (after Return) and gives the text it printed.
    std::optional<QString> waitForOutput(int timeoutMs = 5000);

private:
    ExternalWindow window;
};
