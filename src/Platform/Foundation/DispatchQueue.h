#pragma once

#include "DispatchWorkItem.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

// A background queue: either a serial queue (one worker thread, items run one at a time in
// deadline order) or the global concurrent queue (Qt's global thread pool).
class DispatchQueue {
public:
    using Clock = std::chrono::steady_clock;

    // The serial queue with this label, created on first use and kept for the process.
    static DispatchQueue& serial(const QString& label);
    static DispatchQueue& global();

    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    QString label() const { return queueLabel; }

    void async(std::function<void()> block);
    void async(std::shared_ptr<DispatchWorkItem> item);
    void asyncAfter(std::chrono::nanoseconds delay, std::shared_ptr<DispatchWorkItem> item);

    // True on this queue's worker thread (serial queues only).
    bool isCurrent() const;

private:
    enum class Kind { Serial, Global };
    DispatchQueue(QString label, Kind kind);

    void runWorker();

    QString queueLabel;
    Kind kind;
    std::mutex mutex;
    std::condition_variable wake;
    std::multimap<Clock::time_point, std::shared_ptr<DispatchWorkItem>> pending;
    bool stopping = false;
    std::thread worker;
};
