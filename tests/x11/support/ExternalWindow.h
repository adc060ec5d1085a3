#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Another application's window for the tests to type into: the program is started with a
// window name of its own, and the window is focused once it appears. The program is ended
// when this object goes.
class ExternalWindow {
public:
    // `arguments` may use "%name" for the window's name.
    ExternalWindow(const QString& kind, const QString& program, const QStringList& arguments);
    ~ExternalWindow();
    ExternalWindow(const ExternalWindow&) = delete;
    ExternalWindow& operator=(const ExternalWindow&) = delete;

    bool isReady() const { return !id.isEmpty(); }
    const QString& windowId() const { return id; }
    bool activate() const;
    QProcess& process() { return program; }

private:
    QProcess program;
    QString id;
};
