#pragma once

#include <QObject>

#include <functional>
#include <memory>

// Decides when the paste is over: `restoreDelay` after the paste when the target application's
// read of the emoji has come by then, right after the read when it comes later, and
// `giveUpDelay` after the paste when none has come at all, which the outcome says.
class ClipboardRestoration {
public:
    static constexpr double restoreDelay = 0.1;
    static constexpr double giveUpDelay = 1.0;

    // Watches for the read from now on: make it before the paste, which the target may answer
    // at once. `whenRead` is handed the function to call when the read comes. `finish` runs
    // exactly once, on the main thread, with whether the read came, unless `context` is gone by
    // then.
    ClipboardRestoration(const QObject* context,
                         const std::function<void(std::function<void()>)>& whenRead,
                         std::function<void(bool read)> finish);
    // Starts the delays: call once the paste has been posted.
    void start();

private:
    struct Pending;
    std::shared_ptr<Pending> pending;
};
