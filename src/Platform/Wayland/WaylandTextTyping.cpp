#include "WaylandTextTyping.h"

#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/Wayland/WaylandTextKeymap.h"
#include "Platform/Wayland/WaylandVirtualKeyboard.h"

// The keyboard joins the seat at start-up, so that the compositor has long set it up when the
// first text arrives.
WaylandTextTyping::WaylandTextTyping(std::shared_ptr<WaylandConnection> connection)
    : keyboard(WaylandVirtualKeyboard::create(std::move(connection))) {}

WaylandTextTyping::~WaylandTextTyping() = default;

bool WaylandTextTyping::isAvailable() const {
    return keyboard != nullptr;
}

bool WaylandTextTyping::type(const QString& text) {
    return keyboard && keyboard->type(WaylandTextKeymap(text));
}
