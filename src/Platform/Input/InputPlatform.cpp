#include "InputPlatform.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Input/UnavailableEventTapBackend.h"
#include "Platform/Input/UnavailableGlobalEventSource.h"
#include "Platform/Input/UnavailableSyntheticEvents.h"
#include "Platform/Input/UnavailableTextTyping.h"

#include <QCoreApplication>

namespace {

std::unique_ptr<InputPlatform>& installed() {
    static std::unique_ptr<InputPlatform> platform;
    return platform;
}

} // namespace

InputPlatform::InputPlatform(Services services)
    : services(std::move(services))
    , tapChain(*this->services.eventTapBackend)
    , monitor(*this->services.globalEventSource) {
    if (!this->services.textTyping)
        this->services.textTyping = std::make_shared<UnavailableTextTyping>();
}

std::unique_ptr<InputPlatform>
InputPlatform::createUnavailable(std::shared_ptr<Accessibility> accessibility) {
    return std::make_unique<InputPlatform>(
        Services{std::make_shared<UnavailableEventTapBackend>(),
                 std::make_shared<UnavailableGlobalEventSource>(),
                 std::make_shared<UnavailableSyntheticEvents>(), std::move(accessibility)});
}

void InputPlatform::install(std::unique_ptr<InputPlatform> platform) {
    installed() = std::move(platform);
    // Released with the application object at the latest, while the event loop's machinery
    // still exists and every grab can still be let go.
    static const bool releasedOnExit = [] {
        qAddPostRoutine(&InputPlatform::uninstall);
        return true;
    }();
    Q_UNUSED(releasedOnExit);
}

void InputPlatform::uninstall() {
    installed().reset();
}

// A start-up path that forgot to install a platform would type nothing and report success.
InputPlatform& InputPlatform::current() {
    if (!installed()) {
        Log::line(QStringLiteral("InputPlatform: used before a platform was installed"));
        qFatal("InputPlatform::current() without an installed platform");
    }
    return *installed();
}
