#pragma once

#include "x11/support/ExternalWindow.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// The application the user works in, focused and active, and the text it holds once the user
// has typed into it: a Qt Widgets application with a menu bar (tests/apps/MenuBarTarget.cpp),
// or KWrite on a document of its own.
class WorkingApplication {
public:
    enum class Kind { MenuBarApplication, KWrite };

    explicit WorkingApplication(Kind kind);
    ~WorkingApplication();
    WorkingApplication(const WorkingApplication&) = delete;
    WorkingApplication& operator=(const WorkingApplication&) = delete;

    bool isReady() const { return window ? window->isReady() : !kwriteWindow.isEmpty(); }
    // The menu bar application prints its line on Return, and what its menus did instead when
    // they took the keys; KWrite saves its document.
    std::optional<QString> textTyped();

private:
    void startKWrite();
    QString document() const { return folder.filePath(QStringLiteral("mq-typed.txt")); }
    std::optional<QString> waitForPrintedLine();
    std::optional<QString> waitForSavedDocument() const;

    QTemporaryDir folder;
    std::unique_ptr<ExternalWindow> window;
    QProcess kwrite;
    QString kwriteWindow;
};
