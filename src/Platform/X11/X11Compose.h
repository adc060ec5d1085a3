#pragma once

#include <QString>

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <optional>

// Dead keys and compose sequences, from the compose table of the user's locale, as text
// fields apply them: a dead key types nothing and changes what the next key types.
class X11Compose {
public:
    X11Compose();
    ~X11Compose();
    X11Compose(const X11Compose&) = delete;
    X11Compose& operator=(const X11Compose&) = delete;

    // The text a press of `keysym` types after the presses fed before it, where a sequence
    // decides it: nothing while a sequence goes on or when one is broken off, the composed
    // text when one ends. None when the press is no part of a sequence and types its own text.
    std::optional<std::optional<QString>> feed(xkb_keysym_t keysym);
    void reset();

private:
    struct XkbDeleter {
        void operator()(xkb_context* context) const { xkb_context_unref(context); }
        void operator()(xkb_compose_table* table) const { xkb_compose_table_unref(table); }
        void operator()(xkb_compose_state* state) const { xkb_compose_state_unref(state); }
    };

    std::unique_ptr<xkb_context, XkbDeleter> context;
    std::unique_ptr<xkb_compose_table, XkbDeleter> table;
    std::unique_ptr<xkb_compose_state, XkbDeleter> state;
};
