#pragma once

#include <memory>

class QMessageBox;

// The About panel: name, version and what the picker does. Sized for its title as well as its
// text: a window manager cuts a title wider than the window (openbox showed "Abou... equill" on
// a panel sized for two short lines).
class AboutPanel {
public:
    static constexpr const char* title = "About Marblequill";
    // Wide enough for the title in the window manager's font with its icon and three buttons
    // beside it.
    static constexpr int minimumWidth = 360;

    static std::unique_ptr<QMessageBox> create();
    // Modal; returns once it is closed.
    static void run();
};
