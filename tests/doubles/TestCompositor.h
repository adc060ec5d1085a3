#pragma once

#include "Platform/Desktop/Compositor.h"

#include <map>

// Compositing, and its blur, that tests switch on and off; the blur asked for per window is
// remembered.
class TestCompositor : public Compositor {
public:
    bool isActive() const override { return active; }
    void setActive(bool isActive) { active = isActive; }
    bool canBlurBehind() const override { return active && blurOffered; }
    void setBlurOffered(bool offered) { blurOffered = offered; }
    void setBlurBehind(quint64 nativeWindow, bool blur) override { blurred[nativeWindow] = blur; }

    std::map<quint64, bool> blurred;

private:
    bool active = false;
    bool blurOffered = false;
};
