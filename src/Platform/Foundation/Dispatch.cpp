#include "Dispatch.h"

#include "ThreadHandOff.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace {

// Qt's event queue to the main thread; the token stands for its lock (see ThreadHandOff).
char mainQueue;

// The block as Qt carries it. Qt's templates, built into our code, move it into the object Qt
// posts, so the hand-off is marked at the end of every move: after the poster's last write.
class MarkedBlock {
public:
    explicit MarkedBlock(std::function<void()> block)
        : block(std::move(block)) {
        ThreadHandOff::sent(&mainQueue);
    }
    MarkedBlock(MarkedBlock&& other) noexcept
        : block(std::move(other.block)) {
        ThreadHandOff::sent(&mainQueue);
    }
    void operator()() {
        ThreadHandOff::received(&mainQueue);
        block();
    }

private:
    std::function<void()> block;
};

} // namespace

bool Dispatch::isMainThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void Dispatch::mainAsync(std::function<void()> block) {
    if constexpr (ThreadHandOff::isMarked)
        QMetaObject::invokeMethod(QCoreApplication::instance(), MarkedBlock(std::move(block)),
                                  Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(block),
                                  Qt::QueuedConnection);
}

void Dispatch::after(double seconds, std::function<void()> block) {
    after(seconds, QCoreApplication::instance(), std::move(block));
}

void Dispatch::after(double seconds, const QObject* context, std::function<void()> block) {
    const int ms = static_cast<int>(std::lround(seconds * 1000.0));
    QPointer<const QObject> guard(context);
    auto schedule = [ms, guard, block = std::move(block)]() mutable {
        if (!guard)
            return;
        QTimer::singleShot(ms, Qt::PreciseTimer, guard.data(), std::move(block));
    };
    if (isMainThread())
        schedule();
    else
        mainAsync(std::move(schedule));
}
