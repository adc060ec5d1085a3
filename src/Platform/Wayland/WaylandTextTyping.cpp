#include "WaylandTextTyping.h"

#include "Platform/Wayland/WaylandTextKeymap.h"
#include "Platform/Wayland/WaylandVirtualKeyboard.h"

WaylandTextTyping::WaylandTextTyping(std::shared_ptr<WaylandVirtualKeyboard> keyboard)
    : keyboard(std::move(keyboard)) {}

WaylandTextTyping::~WaylandTextTyping() = default;

bool WaylandTextTyping::isAvailable() const {
    return keyboard != nullptr;
}

bool WaylandTextTyping::type(const QString& text) {
    return keyboard && keyboard->type(WaylandTextKeymap::forText(text));
}
