#include "X11SelectionOwner.h"

#include "Platform/X11/X11SelectionTargets.h"

#include <algorithm>
#include <cstring>

namespace {

// Data above this size goes out in pieces of this size: every client reads increments, but not
// every server takes a request of many megabytes.
constexpr qsizetype kIncrementSize = 256 * 1024;

uint8_t typeOf(const xcb_generic_event_t& event) {
    return event.response_type & 0x7f;
}

} // namespace

X11SelectionOwner::X11SelectionOwner(std::shared_ptr<X11Connection> connection)
    : connection(std::move(connection))
    , atoms(this->connection->handle())
    , serverTime(this->connection)
    , window(xcb_generate_id(this->connection->handle())) {
    xcb_create_window(this->connection->handle(), XCB_COPY_FROM_PARENT, window,
                      this->connection->root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const std::vector<xcb_atom_t> known =
        atoms.atoms({"CLIPBOARD", "TARGETS", "TIMESTAMP", "MULTIPLE", "ATOM_PAIR", "INCR"});
    clipboard = known[0];
    targets = known[1];
    timestamp = known[2];
    multiple = known[3];
    atomPair = known[4];
    incremental = known[5];
    eventToken =
        this->connection->events().add([this](const xcb_generic_event_t& event) { handle(event); });
}

X11SelectionOwner::~X11SelectionOwner() {
    connection->events().remove(eventToken);
    xcb_destroy_window(connection->handle(), window);
    connection->flush();
}

bool X11SelectionOwner::own(const PasteboardContents& contents) {
    if (!connection->isAlive())
        return false;
    const xcb_timestamp_t time = serverTime.now();
    xcb_set_selection_owner(connection->handle(), window, clipboard, time);
    const auto owner = connection->reply(xcb_get_selection_owner_reply,
                                         xcb_get_selection_owner(connection->handle(), clipboard));
    ++generation;
    onRead = {};
    if (!owner || owner->owner != window) {
        offered.reset();
        return false;
    }
    offered = contents;
    ownedSince = time;
    return true;
}

void X11SelectionOwner::clear() {
    ++generation;
    onRead = {};
    offered.reset();
    if (!connection->isAlive())
        return;
    xcb_set_selection_owner(connection->handle(), XCB_WINDOW_NONE, clipboard, serverTime.now());
    connection->flush();
}

void X11SelectionOwner::notifyOnNextRead(std::function<void()> callback) {
    onRead = std::move(callback);
}

void X11SelectionOwner::handle(const xcb_generic_event_t& event) {
    switch (typeOf(event)) {
    case XCB_SELECTION_REQUEST: {
        const auto& request = reinterpret_cast<const xcb_selection_request_event_t&>(event);
        if (request.owner == window && request.selection == clipboard)
            answer(request);
        break;
    }
    case XCB_SELECTION_CLEAR: {
        const auto& lost = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
        // A clear older than our latest ownership belongs to an earlier one.
        if (lost.owner == window && lost.selection == clipboard && lost.time >= ownedSince) {
            ++generation;
            onRead = {};
            offered.reset();
        }
        break;
    }
    case XCB_PROPERTY_NOTIFY:
        continueTransfer(reinterpret_cast<const xcb_property_notify_event_t&>(event));
        break;
    case XCB_DESTROY_NOTIFY:
        forgetTransfers(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
        break;
    default:
        break;
    }
}

void X11SelectionOwner::answer(const xcb_selection_request_event_t& request) {
    // Clients from before ICCCM name no property: the target is the property then.
    const xcb_atom_t property =
        request.property == XCB_ATOM_NONE ? request.target : request.property;
    bool answered = false;
    if (offered) {
        answered = request.target == multiple
                       ? convertMultiple(request.requestor, property)
                       : convert(request.requestor, property, request.target);
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = answered ? property : xcb_atom_t(XCB_ATOM_NONE);
    xcb_send_event(connection->handle(), 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    connection->flush();
}

bool X11SelectionOwner::convert(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target) {
    xcb_connection_t* handle = connection->handle();
    if (target == targets) {
        QList<QByteArray> names;
        for (const QString& type : offered->types)
            names.append(type.toLatin1());
        if (!names.contains("TARGETS"))
            names.append("TARGETS");
        const std::vector<xcb_atom_t> list = atoms.atoms(names);
        xcb_change_property(handle, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                            list.size(), list.data());
        return true;
    }
    if (target == timestamp) {
        xcb_change_property(handle, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER,
                            32, 1, &ownedSince);
        return true;
    }
    const QByteArray name = atoms.name(target);
    const PasteboardRepresentation* representation =
        offered->representation(QString::fromLatin1(name));
    if (!representation || !X11SelectionTargets::carriesContents(name))
        return false;
    send(*representation, requestor, property);
    return true;
}

bool X11SelectionOwner::convertMultiple(xcb_window_t requestor, xcb_atom_t property) {
    const auto pairs = connection->reply(
        xcb_get_property_reply, xcb_get_property(connection->handle(), 0, requestor, property,
                                                 XCB_GET_PROPERTY_TYPE_ANY, 0, 4096));
    if (!pairs || pairs->format != 32)
        return false;
    std::vector<xcb_atom_t> list(xcb_get_property_value_length(pairs.get()) / sizeof(xcb_atom_t));
    std::memcpy(list.data(), xcb_get_property_value(pairs.get()), list.size() * sizeof(xcb_atom_t));
    for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
        const bool answered = list[i] != multiple && convert(requestor, list[i + 1], list[i]);
        if (!answered)
            list[i + 1] = XCB_ATOM_NONE;
    }
    xcb_change_property(connection->handle(), XCB_PROP_MODE_REPLACE, requestor, property, atomPair,
                        32, list.size(), list.data());
    return true;
}

void X11SelectionOwner::send(const PasteboardRepresentation& representation, xcb_window_t requestor,
                             xcb_atom_t property) {
    const xcb_atom_t type = atoms.atom(representation.dataType.toLatin1());
    const auto format = uint8_t(representation.unitBits);
    const QByteArray& data = representation.data;
    if (data.size() <= kIncrementSize) {
        xcb_change_property(connection->handle(), XCB_PROP_MODE_REPLACE, requestor, property, type,
                            format, data.size() / (format / 8), data.constData());
        reportRead(generation);
        return;
    }
    // The requestor deletes the announcement to ask for the first piece.
    watch(requestor, true);
    const auto announced = quint32(data.size());
    xcb_change_property(connection->handle(), XCB_PROP_MODE_REPLACE, requestor, property,
                        incremental, 32, 1, &announced);
    transfers.push_back({requestor, property, type, format, data, 0, generation});
}

void X11SelectionOwner::continueTransfer(const xcb_property_notify_event_t& notify) {
    if (notify.state != XCB_PROPERTY_DELETE)
        return;
    const auto transfer = std::find_if(transfers.begin(), transfers.end(), [&](const Transfer& t) {
        return t.requestor == notify.window && t.property == notify.atom;
    });
    if (transfer == transfers.end())
        return;
    // After the last piece, an empty one says the data is complete.
    const QByteArray piece = transfer->data.mid(transfer->sent, kIncrementSize);
    xcb_change_property(connection->handle(), XCB_PROP_MODE_REPLACE, transfer->requestor,
                        transfer->property, transfer->type, transfer->format,
                        piece.size() / (transfer->format / 8), piece.constData());
    transfer->sent += piece.size();
    if (piece.isEmpty()) {
        const Transfer done = *transfer;
        transfers.erase(transfer);
        if (std::none_of(transfers.begin(), transfers.end(),
                         [&](const Transfer& t) { return t.requestor == done.requestor; }))
            watch(done.requestor, false);
        reportRead(done.generation);
    }
    connection->flush();
}

void X11SelectionOwner::forgetTransfers(xcb_window_t requestor) {
    std::erase_if(transfers, [&](const Transfer& t) { return t.requestor == requestor; });
}

void X11SelectionOwner::watch(xcb_window_t requestor, bool watched) {
    const uint32_t eventMask =
        watched ? XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY : 0;
    xcb_change_window_attributes(connection->handle(), requestor, XCB_CW_EVENT_MASK, &eventMask);
}

void X11SelectionOwner::reportRead(quint64 ofGeneration) {
    if (ofGeneration != generation || !onRead)
        return;
    // Runs once the answer has gone out.
    QMetaObject::invokeMethod(connection.get(), std::exchange(onRead, {}), Qt::QueuedConnection);
}
