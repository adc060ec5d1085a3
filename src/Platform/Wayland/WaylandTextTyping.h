#pragma once

#include "Platform/Input/TextTyping.h"

#include <memory>

class WaylandConnection;
class WaylandVirtualKeyboard;

// Types text through a virtual keyboard of our own, one keyboard map per text.
class WaylandTextTyping : public TextTyping {
public:
    explicit WaylandTextTyping(std::shared_ptr<WaylandConnection> connection);
    ~WaylandTextTyping() override;

    bool isAvailable() const override;
    bool type(const QString& text) override;

private:
    std::unique_ptr<WaylandVirtualKeyboard> keyboard;
};
