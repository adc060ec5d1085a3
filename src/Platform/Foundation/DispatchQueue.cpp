#include "DispatchQueue.h"

#include "ThreadHandOff.h"

#include <QThreadPool>

#include <unordered_map>

namespace {

// The global queue's threads, apart from Qt's global pool. A pool thread lets go of its
// thread-local caches (Qt keeps a font cache per thread, glyph images included) only when it
// exits, so ours end as soon as they are idle: the background app holds none of them. Qt's own
// pool keeps its default, since painting splits large fills across it: with threads that ended
// at once, every show of the panel would start a score of them and wait for them.
QThreadPool& globalQueuePool() {
    static QThreadPool pool;
    static const bool endsIdleThreads = [] {
        pool.setExpiryTimeout(0);
        return true;
    }();
    Q_UNUSED(endsIdleThreads);
    return pool;
}

// Qt's pool hands each task to one of its threads under a lock of its own; the token stands for
// that lock (see ThreadHandOff).
void startOnGlobalPool(std::function<void()> task) {
    if constexpr (!ThreadHandOff::isMarked) {
        globalQueuePool().start(std::move(task));
    } else {
        static char poolQueue;
        std::function<void()> marked = [task = std::move(task)] {
            ThreadHandOff::received(&poolQueue);
            task();
        };
        ThreadHandOff::sent(&poolQueue);
        globalQueuePool().start(std::move(marked));
    }
}

} // namespace

DispatchQueue& DispatchQueue::serial(const QString& label) {
    static std::mutex registryMutex;
    static std::unordered_map<QString, std::unique_ptr<DispatchQueue>> registry;
    std::lock_guard lock(registryMutex);
    auto& queue = registry[label];
    if (!queue)
        queue.reset(new DispatchQueue(label, Kind::Serial));
    return *queue;
}

DispatchQueue& DispatchQueue::global() {
    static DispatchQueue queue(QStringLiteral("global"), Kind::Global);
    return queue;
}

DispatchQueue::DispatchQueue(QString label, Kind kind)
    : queueLabel(std::move(label))
    , kind(kind) {
    if (kind == Kind::Serial)
        worker = std::thread([this] { runWorker(); });
}

DispatchQueue::~DispatchQueue() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        pending.clear();
    }
    wake.notify_all();
    if (worker.joinable())
        worker.join();
}

void DispatchQueue::async(std::function<void()> block) {
    async(DispatchWorkItem::make(std::move(block)));
}

void DispatchQueue::async(std::shared_ptr<DispatchWorkItem> item) {
    asyncAfter(std::chrono::nanoseconds::zero(), std::move(item));
}

void DispatchQueue::asyncAfter(std::chrono::nanoseconds delay,
                               std::shared_ptr<DispatchWorkItem> item) {
    if (kind == Kind::Global && delay <= std::chrono::nanoseconds::zero()) {
        startOnGlobalPool([item] { item->perform(); });
        return;
    }
    if (kind == Kind::Global) {
        // The global pool has no timers: wait on a pool thread, then run there.
        startOnGlobalPool([item, delay] {
            std::this_thread::sleep_for(delay);
            item->perform();
        });
        return;
    }
    {
        std::lock_guard lock(mutex);
        pending.emplace(Clock::now() + delay, std::move(item));
    }
    wake.notify_one();
}

bool DispatchQueue::isCurrent() const {
    return std::this_thread::get_id() == worker.get_id();
}

void DispatchQueue::runWorker() {
    std::unique_lock lock(mutex);
    while (!stopping) {
        if (pending.empty()) {
            wake.wait(lock);
            continue;
        }
        const auto next = pending.begin();
        if (next->first > Clock::now()) {
            wake.wait_until(lock, next->first);
            continue;
        }
        auto item = next->second;
        pending.erase(next);
        lock.unlock();
        item->perform();
        lock.lock();
    }
}
