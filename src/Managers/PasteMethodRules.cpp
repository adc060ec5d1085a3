#include "PasteMethodRules.h"

#include "Platform/Foundation/UserDefaults.h"

namespace {

// Hand-written lists may carry spaces around their entries.
QStringList trimmed(QStringList classes) {
    for (QString& windowClass : classes)
        windowClass = windowClass.trimmed();
    return classes;
}

} // namespace

const QString PasteMethodRules::terminalPasteKeyClassesKey =
    QStringLiteral("terminalsPastingWithCtrlShiftV");
const QString PasteMethodRules::keyStrokeClassesKey = QStringLiteral("terminalsTypedByKeyStrokes");
const QString PasteMethodRules::pastedNotTypedClassesKey =
    QStringLiteral("applicationsPastedIntoInsteadOfTyped");

// VTE terminals (GNOME Terminal, Xfce Terminal, Tilix, Terminator, MATE Terminal, Guake, Tilda,
// sakura, LXTerminal, Console), Konsole, QTerminal, Terminology, Alacritty, kitty, foot,
// WezTerm, Ghostty; then the Wayland app_ids of those whose app_id is not their X11 class.
const QStringList PasteMethodRules::builtInTerminalPasteKeyClasses{
    QStringLiteral("Gnome-terminal"),
    QStringLiteral("Xfce4-terminal"),
    QStringLiteral("Tilix"),
    QStringLiteral("Terminator"),
    QStringLiteral("Mate-terminal"),
    QStringLiteral("Guake"),
    QStringLiteral("Tilda"),
    QStringLiteral("Sakura"),
    QStringLiteral("Lxterminal"),
    QStringLiteral("kgx"),
    QStringLiteral("konsole"),
    QStringLiteral("qterminal"),
    QStringLiteral("terminology"),
    QStringLiteral("Alacritty"),
    QStringLiteral("kitty"),
    QStringLiteral("foot"),
    QStringLiteral("footclient"),
    QStringLiteral("org.wezfurlong.wezterm"),
    QStringLiteral("com.mitchellh.ghostty"),
    QStringLiteral("org.gnome.Terminal"),
    QStringLiteral("com.gexperts.Tilix"),
    QStringLiteral("org.gnome.Console"),
    QStringLiteral("org.kde.konsole")};

// xterm, rxvt-unicode, rxvt and st paste only with the mouse or keys the user binds. Editors
// whose Ctrl+V is not paste: in GUI Emacs (GTK and Lucid alike) it scrolls; in the insert mode of
// gvim (class Gvim with GTK, Vim with Motif) and Neovim Qt it takes the next key literally, so
// ^V lands in the file. On Wayland, Emacs and gvim builds for X11 run through Xwayland with these
// classes; Neovim Qt's app_id is its class. (XVile takes ^V literally too, but drops emoji
// typed as keys: neither way helps there.)
const QStringList PasteMethodRules::builtInKeyStrokeClasses{
    QStringLiteral("XTerm"),  QStringLiteral("UXTerm"),      QStringLiteral("URxvt"),
    QStringLiteral("Rxvt"),   QStringLiteral("st-256color"), QStringLiteral("st"),
    QStringLiteral("Emacs"),  QStringLiteral("Gvim"),        QStringLiteral("Vim"),
    QStringLiteral("nvim-qt")};

// Chromium and the browsers and Electron applications built on it cut keysyms above U+FFFF to
// 16 bits (😀 arrives as U+F600); KTextEditor (KWrite, Kate, KDevelop) drops characters above
// U+FFFF that arrive as key events. Without regard to case, the app_ids are also the classes of
// the same programs under Xwayland.
const QStringList PasteMethodRules::builtInPastedNotTypedClasses{
    QStringLiteral("chromium"),       QStringLiteral("chromium-browser"),
    QStringLiteral("google-chrome"),  QStringLiteral("brave-browser"),
    QStringLiteral("microsoft-edge"), QStringLiteral("vivaldi-stable"),
    QStringLiteral("code"),           QStringLiteral("codium"),
    QStringLiteral("discord"),        QStringLiteral("slack"),
    QStringLiteral("signal"),         QStringLiteral("element"),
    QStringLiteral("obsidian"),       QStringLiteral("org.kde.kwrite"),
    QStringLiteral("org.kde.kate"),   QStringLiteral("org.kde.kdevelop"),
    QStringLiteral("kwrite"),         QStringLiteral("kate"),
    QStringLiteral("kdevelop")};

PasteMethodRules::PasteMethodRules(QStringList userTerminalPasteKeyClasses,
                                   QStringList userKeyStrokeClasses,
                                   QStringList userPastedNotTypedClasses)
    : userTerminalPasteKey(trimmed(std::move(userTerminalPasteKeyClasses)))
    , userKeyStrokes(trimmed(std::move(userKeyStrokeClasses)))
    , userPastedNotTyped(trimmed(std::move(userPastedNotTypedClasses))) {}

PasteMethodRules PasteMethodRules::fromUserDefaults() {
    const UserDefaults& defaults = UserDefaults::standard();
    return PasteMethodRules(defaults.object(terminalPasteKeyClassesKey).toStringList(),
                            defaults.object(keyStrokeClassesKey).toStringList(),
                            defaults.object(pastedNotTypedClassesKey).toStringList());
}

bool PasteMethodRules::takesTypedText(const std::optional<QString>& windowClass) const {
    return !windowClass ||
           !(userPastedNotTyped.contains(*windowClass, Qt::CaseInsensitive) ||
             builtInPastedNotTypedClasses.contains(*windowClass, Qt::CaseInsensitive));
}

PasteMethod PasteMethodRules::methodFor(const std::optional<QString>& windowClass) const {
    if (!windowClass)
        return PasteMethod::PasteKey;
    const auto listed = [&](const QStringList& classes) {
        return classes.contains(*windowClass, Qt::CaseInsensitive);
    };
    if (listed(userKeyStrokes))
        return PasteMethod::KeyStrokes;
    if (listed(userTerminalPasteKey))
        return PasteMethod::TerminalPasteKey;
    if (listed(builtInKeyStrokeClasses))
        return PasteMethod::KeyStrokes;
    if (listed(builtInTerminalPasteKeyClasses))
        return PasteMethod::TerminalPasteKey;
    return PasteMethod::PasteKey;
}
