#include "InputPlatform.h"

#include "Platform/Input/TestAccessibility.h"
#include "Platform/Input/TestEventTapBackend.h"
#include "Platform/Input/TestGlobalEventSource.h"
#include "Platform/Input/TestSyntheticEvents.h"
#include "Platform/Input/TestTextTyping.h"

#include <QCoreApplication>

namespace {

std::shared_ptr<TextTyping> unavailableTextTyping() {
    auto typing = std::make_shared<TestTextTyping>();
    typing->setAvailable(false);
    return typing;
}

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
        this->services.textTyping = unavailableTextTyping();
}

std::unique_ptr<InputPlatform> InputPlatform::createForTesting() {
    return std::make_unique<InputPlatform>(
        Services{std::make_shared<TestEventTapBackend>(), std::make_shared<TestGlobalEventSource>(),
                 std::make_shared<TestSyntheticEvents>(), std::make_shared<TestAccessibility>()});
}

std::unique_ptr<InputPlatform>
InputPlatform::createUnavailable(std::shared_ptr<Accessibility> accessibility) {
    auto taps = std::make_shared<TestEventTapBackend>();
    taps->setAvailable(false);
    auto events = std::make_shared<TestGlobalEventSource>();
    events->setAvailable(false);
    auto synthetic = std::make_shared<TestSyntheticEvents>();
    synthetic->setAvailable(false);
    return std::make_unique<InputPlatform>(Services{
        std::move(taps), std::move(events), std::move(synthetic), std::move(accessibility)});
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

InputPlatform& InputPlatform::current() {
    if (!installed())
        installed() = createUnavailable(std::make_shared<TestAccessibility>());
    return *installed();
}
