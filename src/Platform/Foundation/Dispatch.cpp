#include "Dispatch.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cmath>

bool Dispatch::isMainThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void Dispatch::mainAsync(std::function<void()> block) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(block), Qt::QueuedConnection);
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
