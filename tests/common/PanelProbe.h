#pragma once

// The picker's panel as the X server of $DISPLAY shows it to other clients, asked through
// xdotool apart from the picker itself.
class PanelProbe {
public:
    // A window of the picker's class is mapped.
    static bool isShown();
};
