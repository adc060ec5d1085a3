#pragma once

#include "Managers/PasteMethod.h"

#include <QString>
#include <QStringList>

#include <optional>

// Which paste method an application gets, by its window class (WM_CLASS on X11, the app_id on
// Wayland). Terminals known to paste with Ctrl+Shift+V get that; terminals without a paste key
// and editors whose Ctrl+V does something else get key strokes; everything else Ctrl+V. Users add
// classes to either list in the settings file; their entries win over the built-in ones, a
// key-stroke entry over a Ctrl+Shift+V one. Classes match without regard to case.
class PasteMethodRules {
public:
    // Settings keys holding a list of window classes each. The key-stroke list kept its name
    // from when only terminals were on it: users' files hold it.
    static const QString terminalPasteKeyClassesKey;
    static const QString keyStrokeClassesKey;
    static const QStringList builtInTerminalPasteKeyClasses;
    static const QStringList builtInKeyStrokeClasses;

    PasteMethodRules(QStringList userTerminalPasteKeyClasses, QStringList userKeyStrokeClasses);
    // The built-in lists plus the user's from the settings file, read now.
    static PasteMethodRules fromUserDefaults();

    PasteMethod methodFor(const std::optional<QString>& windowClass) const;

private:
    QStringList userTerminalPasteKey;
    QStringList userKeyStrokes;
};
