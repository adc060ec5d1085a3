#include "X11PassiveGrabs.h"

#include "Platform/Foundation/Log.h"

namespace {

constexpr uint8_t badAccess = 10;

// Every combination of the bits of `mask`, none included.
std::vector<uint16_t> combinationsOf(uint16_t mask) {
    std::vector<uint16_t> combinations;
    uint16_t subset = 0;
    do {
        combinations.push_back(subset);
        subset = uint16_t((subset - mask) & mask);
    } while (subset != 0);
    return combinations;
}

} // namespace

X11PassiveGrabs::X11PassiveGrabs(std::shared_ptr<X11Connection> connection)
    : connection(std::move(connection)) {
    errorSubscription = this->connection->errors().add(
        [this](const xcb_generic_error_t& error) { handleError(error); });
}

X11PassiveGrabs::~X11PassiveGrabs() {
    connection->errors().remove(errorSubscription);
    releaseAll();
}

void X11PassiveGrabs::set(const std::map<xcb_keycode_t, KeyGrabRequest>& requests) {
    for (auto it = held.begin(); it != held.end();) {
        const auto wanted = requests.find(it->first);
        if (wanted != requests.end() && wanted->second == it->second.request) {
            ++it;
            continue;
        }
        release(it->first);
        it = held.erase(it);
    }
    forgetUnheldCombinations();
    std::map<xcb_keycode_t, KeyGrabRequest> missing;
    for (const auto& [keycode, request] : requests) {
        if (!held.count(keycode))
            missing.emplace(keycode, request);
    }
    establish(missing);
    connection->flush();
}

void X11PassiveGrabs::releaseAll() {
    for (const auto& entry : held)
        release(entry.first);
    held.clear();
    unconfirmed.clear();
    connection->flush();
}

// A refusal still on its way for a key released names a key no longer held, or one grabbed
// again later, which the other client's grab refuses again: either way nothing to undo.
void X11PassiveGrabs::forgetUnheldCombinations() {
    std::erase_if(unconfirmed, [this](const auto& entry) {
        return held.find(entry.second.keycode) == held.end();
    });
}

bool X11PassiveGrabs::covers(xcb_keycode_t keycode, uint16_t state) const {
    const auto found = held.find(keycode);
    if (found == held.end())
        return false;
    return found->second.anyModifier || found->second.modifiers.count(state & 0xff) > 0;
}

void X11PassiveGrabs::establish(const std::map<xcb_keycode_t, KeyGrabRequest>& requests) {
    // All requests go out before any answer is awaited: one round trip for the lot.
    std::vector<Attempt> attempts;
    for (const auto& [keycode, request] : requests) {
        held[keycode].request = request;
        if (request.anyModifier)
            attempt(attempts, keycode, XCB_MOD_MASK_ANY);
        for (uint16_t modifiers : request.modifiers)
            attempt(attempts, keycode, modifiers);
    }
    std::vector<xcb_keycode_t> contested;
    std::set<xcb_keycode_t> partlyRefused;
    for (const Attempt& grab : attempts) {
        const std::optional<uint8_t> error = connection->check(grab.cookie);
        Held& grabs = held[grab.keycode];
        if (!error && grab.modifiers == XCB_MOD_MASK_ANY)
            grabs.anyModifier = true;
        else if (!error)
            grabs.modifiers.insert(grab.modifiers);
        else if (*error == badAccess && grab.modifiers == XCB_MOD_MASK_ANY)
            contested.push_back(grab.keycode);
        else if (*error == badAccess)
            partlyRefused.insert(grab.keycode);
    }
    grabEachCombination(contested);
    for (xcb_keycode_t keycode : partlyRefused)
        Log::line(QStringLiteral("[EventTap] Another client holds key code %1 with some of the "
                                 "modifiers asked for; those presses go to that client")
                      .arg(keycode));
}

// Often about a hundred grabs a key, which the server takes tens of milliseconds to check
// against the other client's. Those that typing and the picker's keys need (no Ctrl, no Super)
// are confirmed before this returns; the shortcut combinations are sent unchecked after them,
// so that the picker paints meanwhile. Each of those counts as held until its refusal arrives,
// meaning the other client holds that combination.
void X11PassiveGrabs::grabEachCombination(const std::vector<xcb_keycode_t>& keycodes) {
    std::vector<Attempt> attempts;
    std::vector<Combination> shortcuts;
    for (xcb_keycode_t keycode : keycodes) {
        const KeyGrabRequest& request = held[keycode].request;
        for (uint16_t modifiers : combinationsOf(request.keyboardModifiers)) {
            if (modifiers & request.shortcutModifiers)
                shortcuts.push_back({keycode, modifiers});
            else
                attempt(attempts, keycode, modifiers);
        }
    }
    // The refused combinations are those the other client holds.
    for (const Attempt& grab : attempts) {
        if (!connection->check(grab.cookie))
            held[grab.keycode].modifiers.insert(grab.modifiers);
    }
    for (const auto& [keycode, modifiers] : shortcuts)
        grabUnconfirmed(keycode, modifiers);
}

void X11PassiveGrabs::grabUnconfirmed(xcb_keycode_t keycode, uint16_t modifiers) {
    const xcb_void_cookie_t cookie = grab(keycode, modifiers, false);
    held[keycode].modifiers.insert(modifiers);
    unconfirmed.emplace(cookie.sequence, Combination{keycode, modifiers});
}

void X11PassiveGrabs::handleError(const xcb_generic_error_t& error) {
    const auto found = unconfirmed.find(error.full_sequence);
    if (found == unconfirmed.end())
        return;
    const auto [keycode, modifiers] = found->second;
    unconfirmed.erase(found);
    if (const auto grabs = held.find(keycode); grabs != held.end())
        grabs->second.modifiers.erase(modifiers);
}

void X11PassiveGrabs::attempt(std::vector<Attempt>& attempts, xcb_keycode_t keycode,
                              uint16_t modifiers) {
    attempts.push_back({keycode, modifiers, grab(keycode, modifiers, true)});
}

xcb_void_cookie_t X11PassiveGrabs::grab(xcb_keycode_t keycode, uint16_t modifiers, bool checked) {
    const uint8_t keyboardMode =
        held[keycode].request.synchronous ? XCB_GRAB_MODE_SYNC : XCB_GRAB_MODE_ASYNC;
    const auto send = checked ? &xcb_grab_key_checked : &xcb_grab_key;
    return send(connection->handle(), 0, connection->root(), modifiers, keycode,
                XCB_GRAB_MODE_ASYNC, keyboardMode);
}

void X11PassiveGrabs::release(xcb_keycode_t keycode) {
    // Releasing on every combination also drops the ones taken one by one.
    xcb_ungrab_key(connection->handle(), keycode, connection->root(), XCB_MOD_MASK_ANY);
}
