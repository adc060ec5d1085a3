#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The process arguments the picker understands. Each option matches a whole argument exactly,
// wherever it stands; anything else is ignored. A start while the picker runs hands its
// arguments to the running picker, which reads them the same way.
class CommandLineOptions {
public:
    explicit CommandLineOptions(QStringList arguments);

    // The argument after the first "--target-app", when there is one.
    std::optional<QString> targetApp() const;
    bool showPicker() const;
    bool disableEventTap() const;
    // Shows the picker when it is hidden, hides it when it is shown.
    bool toggle() const;
    bool about() const;
    bool checkForUpdates() const;
    // Whether the arguments ask the picker to do something (show or toggle it, the About panel,
    // an update check), rather than only configure it.
    bool asksForAction() const;

private:
    QStringList arguments;
};
