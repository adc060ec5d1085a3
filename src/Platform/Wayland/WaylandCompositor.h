#pragma once

#include "Platform/Desktop/Compositor.h"

// A Wayland compositor blends every surface: translucency always works.
class WaylandCompositor : public Compositor {
public:
    bool isActive() const override { return true; }
};
