#include "XSession.h"

#include <xcb/xtest.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPointer<Reply> owned(Reply* reply) {
    return ReplyPointer<Reply>(reply, &std::free);
}

QString propertyText(xcb_get_property_reply_t* reply) {
    if (!reply)
        return {};
    const char* value = static_cast<const char*>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply);
    QString text = QString::fromLatin1(value, length);
    text.replace(QChar(0), QChar(' '));
    return text.trimmed();
}

} // namespace

XSession::XSession() {
    xcb_connection_t* opened = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(opened)) {
        xcb_disconnect(opened);
        return;
    }
    connection = opened;
    root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    keySymbols = xcb_key_symbols_alloc(connection);
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
    xcb_flush(connection);
}

XSession::~XSession() {
    if (!connection)
        return;
    xcb_key_symbols_free(keySymbols);
    xcb_disconnect(connection);
}

void XSession::fakeKey(uint8_t type, xcb_keycode_t keycode) {
    xcb_test_fake_input(connection, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

void XSession::pressChord(const std::vector<xcb_keysym_t>& keysyms) {
    std::vector<xcb_keycode_t> keycodes;
    for (xcb_keysym_t keysym : keysyms) {
        auto found = owned(xcb_key_symbols_get_keycode(keySymbols, keysym));
        if (found && *found != XCB_NO_SYMBOL)
            keycodes.push_back(*found);
    }
    for (xcb_keycode_t keycode : keycodes)
        fakeKey(XCB_KEY_PRESS, keycode);
    for (auto it = keycodes.rbegin(); it != keycodes.rend(); ++it)
        fakeKey(XCB_KEY_RELEASE, *it);
    xcb_flush(connection);
}

void XSession::clickButton(uint8_t button) {
    xcb_test_fake_input(connection, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                        0);
    xcb_flush(connection);
}

void XSession::movePointer(const QPoint& point) {
    xcb_warp_pointer(connection, XCB_NONE, root, 0, 0, 0, 0, int16_t(point.x()),
                     int16_t(point.y()));
    // Answered once the server has moved it.
    owned(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

std::vector<xcb_window_t> XSession::rootChildren() {
    auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

xcb_atom_t XSession::atom(const char* name) {
    auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_ATOM_NONE;
}

std::vector<xcb_window_t> XSession::clientWindows() {
    auto reply = owned(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024),
        nullptr));
    if (!reply)
        return {};
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return {windows, windows + xcb_get_property_value_length(reply.get()) / 4};
}

QString XSession::windowClass(xcb_window_t window) {
    auto reply = owned(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
        nullptr));
    return propertyText(reply.get());
}

std::optional<qint64> XSession::processOf(xcb_window_t window) {
    auto reply = owned(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) != 4)
        return std::nullopt;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

bool XSession::isViewable(xcb_window_t window) {
    auto attributes = owned(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

QRect XSession::geometry(xcb_window_t window) {
    auto size =
        owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    auto position = owned(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
    if (!size || !position)
        return {};
    return {position->dst_x, position->dst_y, size->width, size->height};
}

QImage XSession::screenImage(const QRect& area) {
    auto reply = owned(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(area.x()),
                      int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), ~0u),
        nullptr));
    if (!reply || xcb_get_image_data_length(reply.get()) < area.width() * area.height() * 4)
        return {};
    // A 24-bit screen keeps each pixel in 32 bits, as QImage's RGB32 does.
    return QImage(xcb_get_image_data(reply.get()), area.width(), area.height(),
                  QImage::Format_RGB32)
        .copy();
}

std::optional<xcb_generic_event_t*> XSession::nextEvent(int timeoutMs) {
    if (xcb_generic_event_t* queued = xcb_poll_for_event(connection))
        return queued;
    pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
    if (poll(&descriptor, 1, timeoutMs) <= 0)
        return std::nullopt;
    xcb_generic_event_t* event = xcb_poll_for_event(connection);
    return event ? std::optional(event) : std::nullopt;
}

bool XSession::waitForMapState(xcb_window_t window, bool mapped, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const uint8_t wanted = mapped ? XCB_MAP_NOTIFY : XCB_UNMAP_NOTIFY;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const std::optional<xcb_generic_event_t*> event = nextEvent(int(left.count()) + 1);
        if (!event)
            continue;
        auto owner = owned(*event);
        const uint8_t type = owner->response_type & 0x7f;
        // Map and unmap notifications carry the window at the same place.
        if (type == wanted &&
            reinterpret_cast<xcb_map_notify_event_t*>(owner.get())->window == window)
            return true;
    }
    return false;
}
