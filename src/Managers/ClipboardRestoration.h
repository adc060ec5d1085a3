#pragma once

#include <QObject>

#include <functional>
#include <memory>

// Puts the clipboard's earlier contents back only once the target application has read the
// emoji: `restoreDelay` after the paste when the read has come by then, right after the read
// when it comes later, and `giveUpDelay` after the paste when none comes at all.
class ClipboardRestoration {
public:
    static constexpr double restoreDelay = 0.1;
    static constexpr double giveUpDelay = 1.0;

    // Watches for the read from now on: make it before the paste, which the target may answer
    // at once. `whenRead` is handed the function to call when the read comes. `restore` runs
    // exactly once, on the main thread, unless `context` is gone by then.
    ClipboardRestoration(const QObject* context,
                         const std::function<void(std::function<void()>)>& whenRead,
                         std::function<void()> restore);
    // Starts the delays: call once the paste has been posted.
    void start();

private:
    struct Pending;
    std::shared_ptr<Pending> pending;
};
