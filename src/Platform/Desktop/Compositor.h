#pragma once

// The desktop's compositing manager, which blends translucent windows with what lies behind
// them. Without one, a window's transparent pixels show as garbage and its shape must be cut.
class Compositor {
public:
    virtual ~Compositor() = default;

    virtual bool isActive() const = 0;
};
