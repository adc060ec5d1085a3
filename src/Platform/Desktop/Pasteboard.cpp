#include "Pasteboard.h"

#include "Platform/Desktop/DesktopPlatform.h"

Pasteboard& Pasteboard::general() {
    return DesktopPlatform::current().pasteboard();
}

// Where the read cannot leave the main thread, it is bounded by the platform's own waits.
void Pasteboard::readContents(qsizetype byteLimit, std::chrono::milliseconds,
                              std::function<void(Read)> completion) {
    completion(contents(byteLimit));
}
