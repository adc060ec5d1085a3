#pragma once

#include <QObject>

#include <functional>

// Puts the clipboard's earlier contents back only once the target application has read the
// emoji: `restoreDelay` after the paste when the read has come by then, right after the read
// when it comes later, and `giveUpDelay` after the paste when none comes at all.
class ClipboardRestoration {
public:
    static constexpr double restoreDelay = 0.1;
    static constexpr double giveUpDelay = 1.0;

    // Call right after the emoji has been written. `whenRead` is handed the function to call
    // when the read comes; `restore` runs exactly once, on the main thread, unless `context` is
    // gone by then.
    static void schedule(const QObject* context,
                         const std::function<void(std::function<void()>)>& whenRead,
                         std::function<void()> restore);
};
