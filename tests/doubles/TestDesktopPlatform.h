#pragma once

#include "Platform/Desktop/DesktopPlatform.h"

#include <memory>

// Desktop services made of the test doubles: an empty workspace, no compositing, backgrounds
// only remembered; the pasteboard is Qt's clipboard, which works on any Qt platform.
class TestDesktopPlatform {
public:
    static std::unique_ptr<DesktopPlatform> create();
};
