#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What a modal alert says and offers. Texts are plain text, never markup: they may carry words
// from the network (release notes).
struct AlertContent {
    enum class Style { Informational, Warning, Critical };

    Style style = Style::Warning;
    QString messageText;
    QString informativeText;
    // In order; the first is the default one. An alert without buttons gets an "OK".
    QStringList buttons;

    friend bool operator==(const AlertContent&, const AlertContent&) = default;
};

// Shows an alert and waits: the index of the chosen button, or none when it was closed without
// one. Injected, so that the logic that decides what to show runs without a modal loop in tests.
using AlertRunner = std::function<std::optional<int>(const AlertContent& content)>;
