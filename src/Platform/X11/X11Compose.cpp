#include "X11Compose.h"

#include <QByteArray>

#include <clocale>

namespace {

// The locale's name as the C library resolved it from LC_ALL, LC_CTYPE and LANG.
const char* characterLocale() {
    const char* name = std::setlocale(LC_CTYPE, nullptr);
    return name && *name ? name : "C";
}

} // namespace

X11Compose::X11Compose()
    : context(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    if (!context)
        return;
    table.reset(xkb_compose_table_new_from_locale(context.get(), characterLocale(),
                                                  XKB_COMPOSE_COMPILE_NO_FLAGS));
    if (!table)
        table.reset(
            xkb_compose_table_new_from_locale(context.get(), "C", XKB_COMPOSE_COMPILE_NO_FLAGS));
    if (table)
        state.reset(xkb_compose_state_new(table.get(), XKB_COMPOSE_STATE_NO_FLAGS));
}

X11Compose::~X11Compose() = default;

std::optional<std::optional<QString>> X11Compose::feed(xkb_keysym_t keysym) {
    if (!state || xkb_compose_state_feed(state.get(), keysym) == XKB_COMPOSE_FEED_IGNORED)
        return std::nullopt;
    switch (xkb_compose_state_get_status(state.get())) {
    case XKB_COMPOSE_COMPOSING:
        return std::optional<QString>();
    case XKB_COMPOSE_CANCELLED:
        xkb_compose_state_reset(state.get());
        return std::optional<QString>();
    case XKB_COMPOSE_COMPOSED: {
        char text[64] = {};
        xkb_compose_state_get_utf8(state.get(), text, sizeof text);
        xkb_compose_state_reset(state.get());
        return std::optional<QString>(QString::fromUtf8(text));
    }
    case XKB_COMPOSE_NOTHING:
        break;
    }
    return std::nullopt;
}

void X11Compose::reset() {
    if (state)
        xkb_compose_state_reset(state.get());
}
