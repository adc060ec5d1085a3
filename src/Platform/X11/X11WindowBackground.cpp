#include "X11WindowBackground.h"

#include <bit>

X11WindowBackground::X11WindowBackground(std::shared_ptr<X11Connection> connection)
    : connection(std::move(connection)) {}

void X11WindowBackground::set(quint64 nativeWindow, std::optional<QColor> color) {
    const auto window = static_cast<xcb_window_t>(nativeWindow);
    if (!connection->isAlive())
        return;
    if (!color) {
        const uint32_t none = XCB_BACK_PIXMAP_NONE;
        xcb_change_window_attributes(connection->handle(), window, XCB_CW_BACK_PIXMAP, &none);
    } else if (const std::optional<uint32_t> value = pixel(window, *color)) {
        xcb_change_window_attributes(connection->handle(), window, XCB_CW_BACK_PIXEL, &*value);
    }
    connection->flush();
}

std::optional<uint32_t> X11WindowBackground::pixel(xcb_window_t window, const QColor& color) {
    if (window != formatWindow) {
        format = formatOf(window);
        formatWindow = window;
    }
    if (!format)
        return std::nullopt;
    const uint32_t rgb = scaled(color.red(), format->redMask) |
                         scaled(color.green(), format->greenMask) |
                         scaled(color.blue(), format->blueMask);
    // The bits of a deeper visual that no colour uses are its alpha: opaque.
    const uint32_t depthBits = format->depth >= 32 ? ~0u : (1u << format->depth) - 1;
    const uint32_t colourBits = format->redMask | format->greenMask | format->blueMask;
    return rgb | (depthBits & ~colourBits);
}

// Only true-colour visuals, which every current X server offers: their pixel is made of masks.
std::optional<X11WindowBackground::PixelFormat>
X11WindowBackground::formatOf(xcb_window_t window) const {
    const auto attributes = connection->reply(
        xcb_get_window_attributes_reply, xcb_get_window_attributes(connection->handle(), window));
    if (!attributes)
        return std::nullopt;
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection->handle())); screens.rem;
         xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
             xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
                 xcb_visualtype_next(&visuals)) {
                const xcb_visualtype_t& visual = *visuals.data;
                if (visual.visual_id == attributes->visual &&
                    visual._class == XCB_VISUAL_CLASS_TRUE_COLOR)
                    return PixelFormat{visual.red_mask, visual.green_mask, visual.blue_mask,
                                       depths.data->depth};
            }
        }
    }
    return std::nullopt;
}

uint32_t X11WindowBackground::scaled(int component, uint32_t mask) {
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t maximum = mask >> shift;
    return ((static_cast<uint32_t>(component) * maximum + 127) / 255) << shift;
}
