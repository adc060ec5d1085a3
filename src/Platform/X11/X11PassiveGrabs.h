#pragma once

#include "Platform/X11/KeyGrabRequest.h"
#include "Platform/X11/X11Connection.h"

#include <map>
#include <memory>
#include <vector>

// The passive key grabs this client holds on the root window. In synchronous keyboard mode
// each grabbed press freezes the keyboard until it is answered. Combinations another client
// (the window manager) already holds are left to it.
class X11PassiveGrabs {
public:
    explicit X11PassiveGrabs(std::shared_ptr<X11Connection> connection);
    ~X11PassiveGrabs();
    X11PassiveGrabs(const X11PassiveGrabs&) = delete;
    X11PassiveGrabs& operator=(const X11PassiveGrabs&) = delete;

    // Holds exactly these grabs from now on; keys whose request is unchanged keep their grabs.
    void set(const std::map<xcb_keycode_t, KeyGrabRequest>& requests);
    void releaseAll();
    // Whether a press of `keycode` in `state` activates one of our grabs.
    bool covers(xcb_keycode_t keycode, uint16_t state) const;

private:
    struct Held {
        KeyGrabRequest request;
        bool anyModifier = false;
        std::set<uint16_t> modifiers;
    };
    struct Combination {
        xcb_keycode_t keycode;
        uint16_t modifiers;
    };
    struct Attempt {
        xcb_keycode_t keycode;
        uint16_t modifiers;
        xcb_void_cookie_t cookie;
    };

    void establish(const std::map<xcb_keycode_t, KeyGrabRequest>& requests);
    void grabEachCombination(const std::vector<xcb_keycode_t>& keycodes);
    void attempt(std::vector<Attempt>& attempts, xcb_keycode_t keycode, uint16_t modifiers);
    void release(xcb_keycode_t keycode);
    xcb_void_cookie_t grab(xcb_keycode_t keycode, uint16_t modifiers, bool checked);
    void grabUnconfirmed(xcb_keycode_t keycode, uint16_t modifiers);
    void handleError(const xcb_generic_error_t& error);
    void forgetUnheldCombinations();

    std::shared_ptr<X11Connection> connection;
    std::map<xcb_keycode_t, Held> held;
    std::map<uint32_t, Combination> unconfirmed; // by request sequence
    X11Connection::ErrorHandlers::Token errorSubscription = 0;
};
