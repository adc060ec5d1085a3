#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

// The main queue: work posted here runs on the main thread, in a later turn of its event loop.
class Dispatch {
public:
    static bool isMainThread();
    static void mainAsync(std::function<void()> block);
    // Runs `block` on the main thread after `seconds`. With a context, nothing runs once the
    // context is destroyed.
    static void after(double seconds, std::function<void()> block);
    static void after(double seconds, const QObject* context, std::function<void()> block);
};
