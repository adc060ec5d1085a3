#include "ImageLoadTask.h"

#include "Managers/EmojiDataManager.h"

std::shared_ptr<ImageLoadTask> ImageLoadTask::start(EmojiDataManager& dataManager,
                                                    const QString& codepoint, Body body) {
    const std::shared_ptr<ImageLoadTask> task(new ImageLoadTask);
    dataManager.downloadImageIfNeeded(codepoint,
                                      [task, body = std::move(body)](const Outcome& outcome) {
                                          if (!task->isCancelled())
                                              body(*task, outcome);
                                      });
    return task;
}
