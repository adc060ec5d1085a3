#pragma once

#include "Platform/Input/TextTyping.h"

#include <memory>

class WaylandVirtualKeyboard;

// Types text through a virtual keyboard of our own, with keyboard maps made for the text.
class WaylandTextTyping : public TextTyping {
public:
    // `keyboard` may be null: nothing can be typed then.
    explicit WaylandTextTyping(std::shared_ptr<WaylandVirtualKeyboard> keyboard);
    ~WaylandTextTyping() override;

    bool isAvailable() const override;
    bool type(const QString& text) override;

private:
    std::shared_ptr<WaylandVirtualKeyboard> keyboard;
};
