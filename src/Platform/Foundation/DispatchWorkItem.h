#pragma once

#include <atomic>
#include <functional>
#include <memory>

// A block of work that can be cancelled until it starts: a cancelled item that has not started
// never runs; one already running finishes.
class DispatchWorkItem {
public:
    explicit DispatchWorkItem(std::function<void()> block);

    static std::shared_ptr<DispatchWorkItem> make(std::function<void()> block);

    void cancel();
    bool isCancelled() const;
    void perform();

private:
    std::function<void()> block;
    std::atomic<bool> cancelled{false};
};
