#pragma once

#include "Platform/Input/TextTyping.h"

// Where the session offers no way to type text into other applications: text goes by paste.
class UnavailableTextTyping : public TextTyping {
public:
    bool isAvailable() const override;
    bool type(const QString& text) override;
};
