#include "X11WindowProperties.h"

#include <QList>

#include <cstring>

namespace {

// Longer lists and names than this (in 32-bit units) are not worth reading.
constexpr uint32_t kMaximumLength = 1 << 16;

} // namespace

X11WindowProperties::X11WindowProperties(std::shared_ptr<X11Connection> connection)
    : connection(std::move(connection))
    , utf8StringType(atom("UTF8_STRING")) {}

xcb_atom_t X11WindowProperties::atom(const char* name) const {
    auto reply = connection->reply(
        xcb_intern_atom_reply,
        xcb_intern_atom(connection->handle(), 0, uint16_t(std::strlen(name)), name));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

X11Reply<xcb_get_property_reply_t> X11WindowProperties::read(xcb_window_t window,
                                                             xcb_atom_t property, xcb_atom_t type,
                                                             uint8_t format) const {
    auto reply = connection->reply(
        xcb_get_property_reply,
        xcb_get_property(connection->handle(), 0, window, property, type, 0, kMaximumLength));
    if (!reply || reply->type != type || reply->format != format)
        return nullptr;
    return reply;
}

std::vector<xcb_window_t> X11WindowProperties::windows(xcb_window_t window,
                                                       xcb_atom_t property) const {
    auto reply = read(window, property, XCB_ATOM_WINDOW, 32);
    if (!reply)
        return {};
    const auto* values = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

std::optional<xcb_window_t> X11WindowProperties::window(xcb_window_t window,
                                                        xcb_atom_t property) const {
    const std::vector<xcb_window_t> values = windows(window, property);
    if (values.empty() || values.front() == XCB_WINDOW_NONE)
        return std::nullopt;
    return values.front();
}

std::optional<quint32> X11WindowProperties::cardinal(xcb_window_t window,
                                                     xcb_atom_t property) const {
    auto reply = read(window, property, XCB_ATOM_CARDINAL, 32);
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const quint32*>(xcb_get_property_value(reply.get()));
}

std::optional<QString> X11WindowProperties::utf8String(xcb_window_t window,
                                                       xcb_atom_t property) const {
    auto reply = read(window, property, utf8StringType, 8);
    if (!reply || xcb_get_property_value_length(reply.get()) == 0)
        return std::nullopt;
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

std::optional<QString> X11WindowProperties::wmClassName(xcb_window_t window) const {
    auto reply = read(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8);
    if (!reply)
        return std::nullopt;
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    const QList<QByteArray> parts = value.split('\0');
    if (parts.size() < 2 || parts.at(1).isEmpty())
        return std::nullopt;
    // ICCCM strings are Latin-1.
    return QString::fromLatin1(parts.at(1));
}
