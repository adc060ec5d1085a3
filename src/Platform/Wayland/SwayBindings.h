#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The key bindings of the sway the session runs, read from its configuration over sway's IPC
// socket ($SWAYSOCK): the one way to learn on Wayland whether a key starts the picker there.
class SwayBindings {
public:
    // The keys bound to "marblequill --toggle", as the configuration names them; absent where no
    // sway answers or none is bound. Blocks up to `timeoutMs`: for checks.
    static std::optional<QString> toggleBinding(int timeoutMs = 2000);
    // The same, in the text of a configuration.
    static std::optional<QString> toggleBindingIn(const QString& configuration);

private:
    static std::optional<QByteArray> loadedConfiguration(int timeoutMs);
};
