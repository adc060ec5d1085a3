#pragma once

#include "Platform/Desktop/Compositor.h"

// Compositing that tests switch on and off.
class TestCompositor : public Compositor {
public:
    bool isActive() const override { return active; }
    void setActive(bool isActive) { active = isActive; }

private:
    bool active = false;
};
