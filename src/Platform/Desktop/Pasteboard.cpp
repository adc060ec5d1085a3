#include "Pasteboard.h"

#include "Platform/Desktop/DesktopPlatform.h"

Pasteboard& Pasteboard::general() {
    return DesktopPlatform::current().pasteboard();
}

Pasteboard::Read Pasteboard::contentsWithin(qsizetype byteLimit, std::chrono::milliseconds) {
    return contents(byteLimit);
}

void Pasteboard::readContents(qsizetype byteLimit, std::chrono::milliseconds budget,
                              std::function<void(Read)> completion) {
    completion(contentsWithin(byteLimit, budget));
}
