#pragma once

#include <QtGlobal>

// The desktop's compositing manager, which blends translucent windows with what lies behind
// them. Without one, a window's transparent pixels show as garbage and its shape must be cut.
class Compositor {
public:
    virtual ~Compositor() = default;

    virtual bool isActive() const = 0;
    // Whether it blurs what lies behind a window that asks for it (KWin's blur effect): only
    // then does a translucent window keep the text behind it from showing through.
    virtual bool canBlurBehind() const { return false; }
    // Asks for the blur behind the whole of `nativeWindow`, or takes the request back.
    virtual void setBlurBehind(quint64 nativeWindow, bool blur) {
        Q_UNUSED(nativeWindow);
        Q_UNUSED(blur);
    }
};
