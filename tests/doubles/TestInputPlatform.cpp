
#include "doubles/TestInputPlatform.h"
#include "doubles/TestAccessibility.h"
#include "doubles/TestEventTapBackend.h"
#include "doubles/TestGlobalEventSource.h"
#include "doubles/TestSyntheticEvents.h"

std::unique_ptr<InputPlatform> TestInputPlatform::create() {
    return std::make_unique<InputPlatform>(InputPlatform::Services{
        std::make_shared<TestEventTapBackend>(), std::make_shared<TestGlobalEventSource>(),
        std::make_shared<TestSyntheticEvents>(), std::make_shared<TestAccessibility>()});
}
