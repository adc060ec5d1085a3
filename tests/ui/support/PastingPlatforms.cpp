#include "PastingPlatforms.h"

#include "Platform/Desktop/DesktopPlatform.h"
#include "Platform/Input/InputPlatform.h"
#include "doubles/TestAccessibility.h"
#include "doubles/TestDesktopPlatform.h"
#include "doubles/TestInputPlatform.h"
#include "doubles/TestSyntheticEvents.h"
#include "doubles/TestTextTyping.h"

void PastingPlatforms::install(std::shared_ptr<Pasteboard> pasteboard,
                               std::shared_ptr<TestSyntheticEvents> keys) {
    InputPlatform::Services input = TestInputPlatform::create()->backends();
    auto trust = std::make_shared<TestAccessibility>();
    trust->setTrusted(true);
    auto typing = std::make_shared<TestTextTyping>();
    typing->setAvailable(false);
    input.accessibility = trust;
    input.textTyping = typing;
    input.syntheticEvents = std::move(keys);
    InputPlatform::install(std::make_unique<InputPlatform>(input));
    DesktopPlatform::Services desktop = TestDesktopPlatform::create()->backends();
    desktop.pasteboard = std::move(pasteboard);
    DesktopPlatform::install(std::make_unique<DesktopPlatform>(desktop));
}
