#pragma once

#include "Platform/Desktop/WindowBackground.h"

// A Wayland surface shows nothing until its first buffer arrives, so there is nothing to fill.
class WaylandWindowBackground : public WindowBackground {
public:
    void set(quint64, std::optional<QColor>) override {}
};
