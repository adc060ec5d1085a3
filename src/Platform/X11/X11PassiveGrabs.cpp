#include "X11PassiveGrabs.h"

#include "Platform/Foundation/Log.h"

namespace {

constexpr uint8_t badAccess = 10;
constexpr int modifierCombinations = 256;

std::vector<uint16_t> everyModifierCombination() {
    std::vector<uint16_t> all;
    for (int modifiers = 0; modifiers < modifierCombinations; ++modifiers)
        all.push_back(uint16_t(modifiers));
    return all;
}

} // namespace

X11PassiveGrabs::X11PassiveGrabs(std::shared_ptr<X11Connection> connection)
    : connection(std::move(connection)) {}

X11PassiveGrabs::~X11PassiveGrabs() {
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
    for (const auto& [keycode, request] : requests) {
        if (!held.count(keycode))
            held.emplace(keycode, establish(keycode, request));
    }
    connection->flush();
}

void X11PassiveGrabs::releaseAll() {
    for (const auto& entry : held)
        release(entry.first);
    held.clear();
    connection->flush();
}

bool X11PassiveGrabs::covers(xcb_keycode_t keycode, uint16_t state) const {
    const auto found = held.find(keycode);
    if (found == held.end())
        return false;
    return found->second.anyModifier || found->second.modifiers.count(state & 0xff) > 0;
}

X11PassiveGrabs::Held X11PassiveGrabs::establish(xcb_keycode_t keycode,
                                                 const KeyGrabRequest& request) {
    Held grabs{request, false, {}};
    if (request.anyModifier) {
        const std::optional<uint8_t> error = connection->check(grab(keycode, XCB_MOD_MASK_ANY));
        if (!error) {
            grabs.anyModifier = true;
            return grabs;
        }
        // One of the combinations belongs to someone else: take all the others.
        if (*error == badAccess)
            grabs.modifiers = grabEach(keycode, everyModifierCombination());
        return grabs;
    }
    const std::vector<uint16_t> wanted(request.modifiers.begin(), request.modifiers.end());
    grabs.modifiers = grabEach(keycode, wanted);
    if (grabs.modifiers.size() < wanted.size())
        Log::line(QStringLiteral("[EventTap] Another client holds key code %1 with some of its "
                                 "modifiers; those presses go to that client")
                      .arg(keycode));
    return grabs;
}

std::set<uint16_t> X11PassiveGrabs::grabEach(xcb_keycode_t keycode,
                                             const std::vector<uint16_t>& modifiers) {
    // Send every request before waiting, so the checks cost one round trip in all.
    std::vector<xcb_void_cookie_t> cookies;
    for (uint16_t combination : modifiers)
        cookies.push_back(grab(keycode, combination));
    std::set<uint16_t> granted;
    for (size_t i = 0; i < cookies.size(); ++i) {
        if (!connection->check(cookies[i]))
            granted.insert(modifiers[i]);
    }
    return granted;
}

xcb_void_cookie_t X11PassiveGrabs::grab(xcb_keycode_t keycode, uint16_t modifiers) {
    return xcb_grab_key_checked(connection->handle(), 0, connection->root(), modifiers, keycode,
                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC);
}

void X11PassiveGrabs::release(xcb_keycode_t keycode) {
    // Releasing on every combination also drops the ones granted one by one.
    xcb_ungrab_key(connection->handle(), keycode, connection->root(), XCB_MOD_MASK_ANY);
}
