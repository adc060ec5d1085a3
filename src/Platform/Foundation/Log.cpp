#include "Log.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex mutex;
Log::Sink sink;
} // namespace

void Log::line(const QString& text) {
    std::lock_guard lock(mutex);
    if (sink) {
        sink(text);
        return;
    }
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void Log::setSink(Sink newSink) {
    std::lock_guard lock(mutex);
    sink = std::move(newSink);
}
