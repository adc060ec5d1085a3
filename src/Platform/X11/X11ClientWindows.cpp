#include "X11ClientWindows.h"

X11ClientWindows::X11ClientWindows(std::shared_ptr<X11Connection> connection,
                                   std::shared_ptr<X11WindowProperties> properties)
    : connection(std::move(connection))
    , properties(std::move(properties))
    , supportingWmCheck(this->properties->atom("_NET_SUPPORTING_WM_CHECK"))
    , activeWindow(this->properties->atom("_NET_ACTIVE_WINDOW"))
    , clientList(this->properties->atom("_NET_CLIENT_LIST"))
    , clientListStacking(this->properties->atom("_NET_CLIENT_LIST_STACKING")) {}

bool X11ClientWindows::hasWindowManager() const {
    // A manager that went away leaves its root properties behind; its check window goes with it.
    const std::optional<xcb_window_t> check =
        properties->window(connection->root(), supportingWmCheck);
    return check && properties->window(*check, supportingWmCheck) == check;
}

std::optional<xcb_window_t> X11ClientWindows::active() const {
    if (hasWindowManager())
        return properties->window(connection->root(), activeWindow);
    return focusedTopLevel();
}

std::vector<xcb_window_t> X11ClientWindows::inMappingOrder() const {
    if (hasWindowManager())
        return properties->windows(connection->root(), clientList);
    return mappedTopLevels();
}

std::vector<xcb_window_t> X11ClientWindows::inStackingOrder() const {
    if (hasWindowManager())
        return properties->windows(connection->root(), clientListStacking);
    return mappedTopLevels();
}

bool X11ClientWindows::exists(xcb_window_t window) const {
    return connection->reply(xcb_get_window_attributes_reply,
                             xcb_get_window_attributes(connection->handle(), window)) != nullptr;
}

std::optional<xcb_window_t> X11ClientWindows::focusedTopLevel() const {
    auto focus =
        connection->reply(xcb_get_input_focus_reply, xcb_get_input_focus(connection->handle()));
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return std::nullopt;
    xcb_window_t window = focus->focus;
    while (true) {
        const std::optional<xcb_window_t> above = parent(window);
        if (!above)
            return std::nullopt;
        if (*above == connection->root())
            return window;
        window = *above;
    }
}

std::optional<xcb_window_t> X11ClientWindows::parent(xcb_window_t window) const {
    auto tree =
        connection->reply(xcb_query_tree_reply, xcb_query_tree(connection->handle(), window));
    if (!tree || tree->parent == XCB_NONE)
        return std::nullopt;
    return tree->parent;
}

std::vector<xcb_window_t> X11ClientWindows::mappedTopLevels() const {
    auto tree = connection->reply(xcb_query_tree_reply,
                                  xcb_query_tree(connection->handle(), connection->root()));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    std::vector<xcb_window_t> result;
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (isViewable(children[i]) && properties->wmClassName(children[i]))
            result.push_back(children[i]);
    }
    return result;
}

bool X11ClientWindows::isViewable(xcb_window_t window) const {
    auto attributes = connection->reply(xcb_get_window_attributes_reply,
                                        xcb_get_window_attributes(connection->handle(), window));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}
