#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The process arguments the picker understands. Each option matches a whole argument exactly,
// wherever it stands; anything else is ignored.
class CommandLineOptions {
public:
    explicit CommandLineOptions(QStringList arguments);

    // The argument after the first "--target-app", when there is one.
    std::optional<QString> targetApp() const;
    bool showPicker() const;
    bool disableEventTap() const;

private:
    QStringList arguments;
};
