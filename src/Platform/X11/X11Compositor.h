#pragma once

#include "Platform/Desktop/Compositor.h"
#include "Platform/X11/X11Connection.h"

#include <memory>

// A compositing manager announces itself by owning the selection _NET_WM_CM_S<screen number>.
class X11Compositor : public Compositor {
public:
    explicit X11Compositor(std::shared_ptr<X11Connection> connection);

    bool isActive() const override;

private:
    static int screenNumber(const X11Connection& connection);

    std::shared_ptr<X11Connection> connection;
    xcb_atom_t selection;
};
