#include "X11SelectionReader.h"

#include "Platform/X11/X11SelectionTargets.h"

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using EventPointer = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

// Far more targets than any owner offers.
constexpr qsizetype kTargetsLimit = 64 * 1024;

uint8_t typeOf(const xcb_generic_event_t& event) {
    return event.response_type & 0x7f;
}

} // namespace

X11SelectionReader::X11SelectionReader(const QByteArray& displayName) {
    connection = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), nullptr);
    if (xcb_connection_has_error(connection))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    window = xcb_generate_id(connection);
    // Increments of large data are announced as changes of our property.
    const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &eventMask);
    names = std::make_unique<X11Atoms>(connection);
    const std::vector<xcb_atom_t> atoms =
        names->atoms({"CLIPBOARD", "_MARBLEQUILL_SELECTION", "INCR"});
    clipboard = atoms[0];
    property = atoms[1];
    incremental = atoms[2];
}

X11SelectionReader::~X11SelectionReader() {
    xcb_disconnect(connection);
}

bool X11SelectionReader::isOpen() const {
    return !xcb_connection_has_error(connection) && clipboard != XCB_ATOM_NONE;
}

xcb_window_t X11SelectionReader::owner() {
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return owner;
}

X11SelectionReader::Read X11SelectionReader::readAll(qsizetype byteLimit, Clock::time_point until) {
    deadline = until;
    if (!isOpen())
        return Read::failure(PasteboardReadError(PasteboardReadError::Kind::NoAnswer));
    if (owner() == XCB_WINDOW_NONE)
        return Read::success({});
    const std::optional<QStringList> offered = offeredTargets();
    if (!offered)
        return Read::failure(missingAnswer());
    PasteboardContents contents;
    contents.types = *offered;
    for (const QString& type : contents.types) {
        const QByteArray target = type.toLatin1();
        if (!X11SelectionTargets::carriesContents(target))
            continue;
        const Conversion conversion = convert(target, byteLimit - contents.byteSize());
        if (conversion.error)
            return Read::failure(*conversion.error);
        if (conversion.representation)
            contents.representations.append(*conversion.representation);
    }
    return Read::success(contents);
}

std::optional<QByteArray> X11SelectionReader::read(const QByteArray& target, qsizetype byteLimit) {
    if (!isOpen() || owner() == XCB_WINDOW_NONE)
        return std::nullopt;
    // Some owners answer any target with what they hold: only an offered one counts.
    const std::optional<QStringList> offered = offeredTargets();
    if (!offered || !offered->contains(QString::fromLatin1(target)))
        return std::nullopt;
    const Conversion conversion = convert(target, byteLimit);
    if (!conversion.representation)
        return std::nullopt;
    return conversion.representation->data;
}

std::optional<QStringList> X11SelectionReader::offeredTargets() {
    const Conversion offer = convert("TARGETS", kTargetsLimit);
    if (!offer.representation || offer.representation->unitBits != 32)
        return std::nullopt;
    const QByteArray& list = offer.representation->data;
    std::vector<xcb_atom_t> atoms(list.size() / sizeof(xcb_atom_t));
    std::memcpy(atoms.data(), list.constData(), atoms.size() * sizeof(xcb_atom_t));
    QStringList targets;
    for (const QByteArray& target : names->names(atoms)) {
        if (!target.isEmpty() && !targets.contains(QString::fromLatin1(target)))
            targets.append(QString::fromLatin1(target));
    }
    return targets;
}

X11SelectionReader::Conversion X11SelectionReader::convert(const QByteArray& target,
                                                           qsizetype byteLimit) {
    xcb_delete_property(connection, window, property);
    xcb_convert_selection(connection, window, clipboard, names->atom(target), property,
                          XCB_CURRENT_TIME);
    xcb_flush(connection);
    const EventPointer answer = waitFor([this](const xcb_generic_event_t& event) {
        return typeOf(event) == XCB_SELECTION_NOTIFY &&
               reinterpret_cast<const xcb_selection_notify_event_t&>(event).requestor == window;
    });
    if (!answer)
        return {missingAnswer(), std::nullopt};
    if (reinterpret_cast<const xcb_selection_notify_event_t*>(answer.get())->property ==
        XCB_ATOM_NONE)
        return {};
    const std::optional<Property> value = takeProperty(byteLimit);
    if (!value)
        return {PasteboardReadError(PasteboardReadError::Kind::TooLarge), std::nullopt};
    if (value->type == incremental) {
        // The owner announces at least this many bytes.
        quint32 announced = 0;
        if (value->data.size() >= qsizetype(sizeof announced))
            std::memcpy(&announced, value->data.constData(), sizeof announced);
        // Reading the announcement deleted it, which has started the transfer.
        transferAbandoned = true;
        if (qsizetype(announced) > byteLimit)
            return {PasteboardReadError(PasteboardReadError::Kind::TooLarge), std::nullopt};
        return receiveIncrements(target, byteLimit);
    }
    return {std::nullopt,
            PasteboardRepresentation{QString::fromLatin1(target), value->data,
                                     QString::fromLatin1(names->name(value->type)), value->format}};
}

X11SelectionReader::Conversion X11SelectionReader::receiveIncrements(const QByteArray& target,
                                                                     qsizetype byteLimit) {
    PasteboardRepresentation representation{QString::fromLatin1(target), {}, {}, 8};
    xcb_atom_t type = XCB_ATOM_NONE;
    // Deleting the announcement (done as it was read) asks for the first increment.
    while (true) {
        const EventPointer increment = waitFor([this](const xcb_generic_event_t& event) {
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            return typeOf(event) == XCB_PROPERTY_NOTIFY && notify.window == window &&
                   notify.atom == property && notify.state == XCB_PROPERTY_NEW_VALUE;
        });
        if (!increment)
            return {missingAnswer(), std::nullopt};
        const std::optional<Property> part = takeProperty(byteLimit - representation.data.size());
        if (!part)
            return {PasteboardReadError(PasteboardReadError::Kind::TooLarge), std::nullopt};
        if (part->data.isEmpty()) {
            transferAbandoned = false;
            break;
        }
        type = part->type;
        representation.unitBits = part->format;
        representation.data += part->data;
    }
    representation.dataType = QString::fromLatin1(names->name(type));
    return {std::nullopt, representation};
}

PasteboardReadError X11SelectionReader::missingAnswer() const {
    const bool slow = ownerAnswered && Clock::now() >= deadline;
    return PasteboardReadError(slow ? PasteboardReadError::Kind::TooSlow
                                    : PasteboardReadError::Kind::NoAnswer);
}

void X11SelectionReader::drainAbandonedTransfer() {
    if (!transferAbandoned)
        return;
    deadline = Clock::time_point::max();
    // The owner may have sent an increment already, or be about to; events of increments
    // already deleted find the property empty of one.
    while (!discardIncrement()) {
        const EventPointer increment = waitFor([this](const xcb_generic_event_t& event) {
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            return typeOf(event) == XCB_PROPERTY_NOTIFY && notify.window == window &&
                   notify.atom == property && notify.state == XCB_PROPERTY_NEW_VALUE;
        });
        if (!increment)
            return;
    }
    transferAbandoned = false;
}

bool X11SelectionReader::discardIncrement() {
    // A length of zero asks only for the type and size.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
        nullptr);
    if (!reply)
        return true;
    const bool present = reply->type != XCB_ATOM_NONE;
    const bool last = present && reply->bytes_after == 0;
    std::free(reply);
    if (present) {
        xcb_delete_property(connection, window, property);
        xcb_flush(connection);
    }
    return last;
}

std::optional<X11SelectionReader::Property> X11SelectionReader::takeProperty(qsizetype byteLimit) {
    const qsizetype units = std::min<qsizetype>(byteLimit / 4 + 1, UINT32_MAX / 4);
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 1, window, property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, quint32(units)),
                               nullptr);
    if (!reply)
        return Property{};
    const int length = xcb_get_property_value_length(reply);
    std::optional<Property> value;
    if (reply->bytes_after == 0 && length <= byteLimit)
        value =
            Property{reply->type, reply->format ? reply->format : 8,
                     QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), length)};
    std::free(reply);
    return value;
}

EventPointer
X11SelectionReader::waitFor(const std::function<bool(const xcb_generic_event_t&)>& wanted) {
    const auto waitEnd = std::min(Clock::now() + answerTimeout, deadline);
    while (!xcb_connection_has_error(connection)) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            EventPointer held(event, &std::free);
            if (event->response_type != 0 && wanted(*event)) {
                ownerAnswered = true;
                return held;
            }
        }
        const auto now = Clock::now();
        if (now >= waitEnd)
            break;
        // Rounded up: a wait that ends early would be taken for one that ran out.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(waitEnd - now);
        pollfd socket{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&socket, 1, int(left.count()));
    }
    return EventPointer(nullptr, &std::free);
}
