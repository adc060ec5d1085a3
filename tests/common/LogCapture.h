#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

// Collects every line logged while it lives, from any thread; logging goes back to standard
// output when it goes.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    int countStartingWith(const QString& prefix) const;
    void clear();

private:
    mutable std::mutex mutex;
    QStringList collected;
};
