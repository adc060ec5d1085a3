#include "LogCapture.h"

#include "Platform/Foundation/Log.h"

#include <algorithm>

LogCapture::LogCapture() {
    Log::setSink([this](const QString& line) {
        std::lock_guard lock(mutex);
        collected.append(line);
    });
}

LogCapture::~LogCapture() {
    Log::setSink({});
}

QStringList LogCapture::lines() const {
    std::lock_guard lock(mutex);
    return collected;
}

int LogCapture::countStartingWith(const QString& prefix) const {
    std::lock_guard lock(mutex);
    return static_cast<int>(std::ranges::count_if(
        collected, [&prefix](const QString& line) { return line.startsWith(prefix); }));
}

void LogCapture::clear() {
    std::lock_guard lock(mutex);
    collected.clear();
}
