#pragma once

// Ends the process at once when Qt loses its X server, or finds none at start-up, with the exit
// code Qt gives (1) and its message in the log.
//
// Qt's xcb platform calls exit() from inside the event loop when its connection breaks. exit()
// runs the exit handlers and destroys static objects (Qt's font database and network state
// among them) while the emoji drawing threads and the network thread still use them, which
// ends in a crash now and then. Without a display there is nothing left to save: the settings
// are written as they change and the grabs went with the server, so the process leaves with
// _Exit() before anything is torn down under those threads. At start-up Qt aborts instead,
// with a core dump, when the server is gone before it connects, and crashes when it goes while
// Qt connects; both end the same way.
class X11DisplayLossExit {
public:
    // Call once, before the application object exists.
    static void install();
};
