#include "CommandLineOptions.h"

CommandLineOptions::CommandLineOptions(QStringList arguments)
    : arguments(std::move(arguments)) {}

std::optional<QString> CommandLineOptions::targetApp() const {
    const qsizetype index = arguments.indexOf(QStringLiteral("--target-app"));
    if (index < 0 || index + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(index + 1);
}

bool CommandLineOptions::showPicker() const {
    return arguments.contains(QStringLiteral("--show-picker"));
}

bool CommandLineOptions::disableEventTap() const {
    return arguments.contains(QStringLiteral("--disable-event-tap"));
}

bool CommandLineOptions::toggle() const {
    return arguments.contains(QStringLiteral("--toggle"));
}

bool CommandLineOptions::about() const {
    return arguments.contains(QStringLiteral("--about"));
}

bool CommandLineOptions::checkForUpdates() const {
    return arguments.contains(QStringLiteral("--check-for-updates"));
}

bool CommandLineOptions::asksForAction() const {
    return showPicker() || toggle() || about() || checkForUpdates();
}
