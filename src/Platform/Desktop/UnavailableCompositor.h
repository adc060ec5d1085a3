#pragma once

#include "Platform/Desktop/Compositor.h"

// Where no display can be reached, nothing composites.
class UnavailableCompositor : public Compositor {
public:
    bool isActive() const override;
};
