#pragma once

#include "ExternalWindow.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// An application to type into, focused and active, and what it has received so far: a GTK
// entry (zenity), a Qt Widgets line edit, or a terminal running `cat` into a file with the
// terminal in raw mode, so that every byte typed or pasted arrives as it is.
class TypingTarget {
public:
    enum class Kind { Zenity, QtLineEdit, XTerm, LXTerminal };

    explicit TypingTarget(Kind kind);
    ~TypingTarget();
    TypingTarget(const TypingTarget&) = delete;
    TypingTarget& operator=(const TypingTarget&) = delete;

    static QString nameOf(Kind kind);
    bool isReady() const { return window && window->isReady(); }
    bool activate() const { return window->activate(); }
    // All the text typed into it; waits for `expected` to arrive (a text field is read by
    // pressing Return, which ends zenity and empties the line edit).
    std::optional<QString> received(const QString& expected);

private:
    std::optional<QString> readLine();
    std::optional<QString> readFile(const QString& expected) const;

    Kind kind;
    QTemporaryDir folder;
    QString outputFile;
    std::unique_ptr<ExternalWindow> window;
};
