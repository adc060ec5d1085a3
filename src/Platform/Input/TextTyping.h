#pragma once

#include <QString>

// Text sent to the focused window of another application as if typed on a keyboard that holds
// every character of it. The clipboard is not involved, so terminals receive it too.
class TextTyping {
public:
    virtual ~TextTyping() = default;

    // False when the system offers no way to type text this way.
    virtual bool isAvailable() const = 0;
    // Types `text` into whatever window has the keyboard focus; true once every key was sent.
    virtual bool type(const QString& text) = 0;
};
