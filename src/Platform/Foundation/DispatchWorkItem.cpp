#include "DispatchWorkItem.h"

DispatchWorkItem::DispatchWorkItem(std::function<void()> block) : block(std::move(block)) {}

std::shared_ptr<DispatchWorkItem> DispatchWorkItem::make(std::function<void()> block) {
    return std::make_shared<DispatchWorkItem>(std::move(block));
}

void DispatchWorkItem::cancel() { cancelled.store(true); }

bool DispatchWorkItem::isCancelled() const { return cancelled.load(); }

void DispatchWorkItem::perform() {
    if (!isCancelled() && block)
        block();
}
