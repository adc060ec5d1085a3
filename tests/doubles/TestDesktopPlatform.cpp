
#include "doubles/TestCompositor.h"
#include "doubles/TestWindowBackground.h"
#include "doubles/TestWorkspace.h"

#include "Platform/Desktop/QtPasteboard.h"
#include "doubles/TestDesktopPlatform.h"

std::unique_ptr<DesktopPlatform> TestDesktopPlatform::create() {
    return std::make_unique<DesktopPlatform>(DesktopPlatform::Services{
        std::make_shared<TestWorkspace>(), std::make_shared<TestCompositor>(),
        std::make_shared<TestWindowBackground>(), std::make_shared<QtPasteboard>()});
}
