#include "DesktopPlatform.h"

#include "Platform/Desktop/QtPasteboard.h"
#include "Platform/Desktop/TestCompositor.h"
#include "Platform/Desktop/TestWindowBackground.h"
#include "Platform/Desktop/TestWorkspace.h"

#include <QCoreApplication>

namespace {

std::unique_ptr<DesktopPlatform>& installed() {
    static std::unique_ptr<DesktopPlatform> platform;
    return platform;
}

} // namespace

DesktopPlatform::DesktopPlatform(Services services)
    : services(std::move(services)) {}

std::unique_ptr<DesktopPlatform> DesktopPlatform::createForTesting() {
    return std::make_unique<DesktopPlatform>(
        Services{std::make_shared<TestWorkspace>(), std::make_shared<TestCompositor>(),
                 std::make_shared<TestWindowBackground>(), std::make_shared<QtPasteboard>()});
}

void DesktopPlatform::install(std::unique_ptr<DesktopPlatform> platform) {
    installed() = std::move(platform);
    // Released with the application object, while the connections' notifiers can still go.
    static const bool releasedOnExit = [] {
        qAddPostRoutine([] { installed().reset(); });
        return true;
    }();
    Q_UNUSED(releasedOnExit);
}

DesktopPlatform& DesktopPlatform::current() {
    if (!installed())
        installed() = createForTesting();
    return *installed();
}
