#include "Pasteboard.h"

#include "Platform/Desktop/DesktopPlatform.h"

Pasteboard& Pasteboard::general() {
    return DesktopPlatform::current().pasteboard();
}
