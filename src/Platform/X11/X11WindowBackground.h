#pragma once

#include "Platform/Desktop/WindowBackground.h"
#include "Platform/X11/X11Connection.h"

#include <memory>

// The background pixel the X server fills a window with when it maps or exposes it. A window
// without one (Qt's choice) shows black until its first paint arrives when no compositor runs.
class X11WindowBackground : public WindowBackground {
public:
    explicit X11WindowBackground(std::shared_ptr<X11Connection> connection);

    void set(quint64 nativeWindow, std::optional<QColor> color) override;

private:
    struct PixelFormat {
        uint32_t redMask = 0;
        uint32_t greenMask = 0;
        uint32_t blueMask = 0;
        uint8_t depth = 0;
    };

    std::optional<uint32_t> pixel(xcb_window_t window, const QColor& color);
    std::optional<PixelFormat> formatOf(xcb_window_t window) const;
    static uint32_t scaled(int component, uint32_t mask);

    std::shared_ptr<X11Connection> connection;
    xcb_window_t formatWindow = XCB_WINDOW_NONE;
    std::optional<PixelFormat> format; // of formatWindow: a window keeps its visual
};
