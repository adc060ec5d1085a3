#pragma once

#include "Managers/ImageDownloadError.h"

#include "Platform/Foundation/Result.h"

#include <QString>

#include <functional>
#include <memory>

class EmojiDataManager;

// One emoji image brought into the disk cache, whose outcome is wanted on the main thread until
// the task is cancelled. Cancelling cannot stop the transfer (the cache still gets the file),
// but a cancelled task's body never runs.
class ImageLoadTask {
public:
    using Outcome = Result<QString, ImageDownloadError>;
    // The task is passed in so that a body can look again right before it writes anywhere.
    using Body = std::function<void(const ImageLoadTask& task, const Outcome& outcome)>;

    static std::shared_ptr<ImageLoadTask> start(EmojiDataManager& dataManager,
                                                const QString& codepoint, Body body);

    void cancel() { cancelled = true; }
    bool isCancelled() const { return cancelled; }

private:
    ImageLoadTask() = default;

    bool cancelled = false;
};
