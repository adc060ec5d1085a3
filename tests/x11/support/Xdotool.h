#pragma once

#include <QString>
#include <QStringList>

// Keys, clicks and window commands sent through xdotool, that is through XTEST, as a user
// would type them.
class Xdotool {
public:
    // Each of `keys` is pressed and released in turn, e.g. {"ctrl+super+space"}.
    static bool key(const QStringList& keys);
    static bool keyDown(const QString& key);
    static bool keyUp(const QString& key);
    // The keys in turn, each pressed `delayMs` after the previous one.
    static bool key(const QStringList& keys, int delayMs);
    static bool type(const QString& text);
    static bool click(int button);
    // The id of the window with this exact name, once it exists.
    static QString waitForWindow(const QString& name);
    // Raises the window through the window manager and gives it the input focus.
    static bool activate(const QString& windowId);
    static bool moveMouseInto(const QString& windowId);

private:
    static bool run(const QStringList& arguments);
    static QString focusedWindow();
};
