#pragma once

#include "Platform/Desktop/Compositor.h"
#include "Platform/X11/X11Connection.h"

#include <memory>

// A compositing manager announces itself by owning the selection _NET_WM_CM_S<screen number>.
// KWin's blur effect, while loaded, keeps a property _KDE_NET_WM_BLUR_BEHIND_REGION on the root
// window, and blurs behind every window that carries one (an empty list: the whole window).
class X11Compositor : public Compositor {
public:
    explicit X11Compositor(std::shared_ptr<X11Connection> connection);

    bool isActive() const override;
    bool canBlurBehind() const override;
    void setBlurBehind(quint64 nativeWindow, bool blur) override;

private:
    static int screenNumber(const X11Connection& connection);

    std::shared_ptr<X11Connection> connection;
    xcb_atom_t selection;
    xcb_atom_t blurRegion;
};
