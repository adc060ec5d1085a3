#include "DesktopPlatform.h"

#include "Platform/Desktop/QtPasteboard.h"
#include "Platform/Desktop/UnavailableCompositor.h"
#include "Platform/Desktop/UnavailableWindowBackground.h"
#include "Platform/Desktop/UnavailableWorkspace.h"
#include "Platform/Foundation/Log.h"

#include <QCoreApplication>

namespace {

std::unique_ptr<DesktopPlatform>& installed() {
    static std::unique_ptr<DesktopPlatform> platform;
    return platform;
}

} // namespace

DesktopPlatform::DesktopPlatform(Services services)
    : services(std::move(services)) {}

std::unique_ptr<DesktopPlatform> DesktopPlatform::createUnavailable() {
    return std::make_unique<DesktopPlatform>(Services{
        std::make_shared<UnavailableWorkspace>(), std::make_shared<UnavailableCompositor>(),
        std::make_shared<UnavailableWindowBackground>(), std::make_shared<QtPasteboard>()});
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

// A start-up path that forgot to install a platform would type nothing and report success.
DesktopPlatform& DesktopPlatform::current() {
    if (!installed()) {
        Log::line(QStringLiteral("DesktopPlatform: used before a platform was installed"));
        qFatal("DesktopPlatform::current() without an installed platform");
    }
    return *installed();
}
