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
// Where text can be typed as key events of a keyboard map made for it (a Wayland virtual
// keyboard), a third list names the applications that lose such text and are pasted into.
class PasteMethodRules {
public:
    // Settings keys holding a list of window classes each. The key-stroke list kept its name
    // from when only terminals were on it: users' files hold it.
    static const QString terminalPasteKeyClassesKey;
    static const QString keyStrokeClassesKey;
    static const QString pastedNotTypedClassesKey;
    static const QStringList builtInTerminalPasteKeyClasses;
    static const QStringList builtInKeyStrokeClasses;
    static const QStringList builtInPastedNotTypedClasses;

    PasteMethodRules(QStringList userTerminalPasteKeyClasses, QStringList userKeyStrokeClasses,
                     QStringList userPastedNotTypedClasses = {});
    // The built-in lists plus the user's from the settings file, read now.
    static PasteMethodRules fromUserDefaults();

    PasteMethod methodFor(const std::optional<QString>& windowClass) const;
    // False for an application that loses text arriving as key events: it is pasted into.
    bool takesTypedText(const std::optional<QString>& windowClass) const;

private:
    QStringList userTerminalPasteKey;
    QStringList userKeyStrokes;
    QStringList userPastedNotTyped;
};
