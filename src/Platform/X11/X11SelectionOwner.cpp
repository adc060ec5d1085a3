#include "X11SelectionOwner.h"

#include "Platform/X11/X11SelectionTargets.h"

#include <xcb/res.h>

#include <QCoreApplication>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// Data above this size goes out in pieces of this size: every client reads increments, but not
// every server takes a request of many megabytes.
constexpr qsizetype kIncrementSize = 256 * 1024;
// How long a clipboard manager may take to copy what we offer when we go.
constexpr int kHandOverTimeoutMs = 3000;

using EventPointer = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

uint8_t typeOf(const xcb_generic_event_t& event) {
    return event.response_type & 0x7f;
}

} // namespace

std::unique_ptr<X11SelectionOwner> X11SelectionOwner::open(const QByteArray& displayName) {
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (xcb_connection_has_error(connection) || !screens.rem) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11SelectionOwner>(
        new X11SelectionOwner(connection, screens.data->root));
}

X11SelectionOwner::X11SelectionOwner(xcb_connection_t* connection, xcb_window_t root)
    : connection(connection)
    , window(xcb_generate_id(connection))
    , atoms(connection) {
    // Property changes on our window carry the server's time.
    const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &eventMask);
    const std::vector<xcb_atom_t> known =
        atoms.atoms({"CLIPBOARD", "TARGETS", "TIMESTAMP", "MULTIPLE", "ATOM_PAIR", "INCR",
                     "_MARBLEQUILL_WAKE", "CLIPBOARD_MANAGER", "SAVE_TARGETS"});
    clipboard = known[0];
    targets = known[1];
    timestamp = known[2];
    multiple = known[3];
    atomPair = known[4];
    incremental = known[5];
    wake = known[6];
    clipboardManager = known[7];
    saveTargets = known[8];
    server = std::thread([this] { serve(); });
}

X11SelectionOwner::~X11SelectionOwner() {
    Command handOver{Command::Kind::HandOver};
    run(handOver);
    Command stop{Command::Kind::Stop};
    run(stop);
    server.join();
    xcb_disconnect(connection);
}

bool X11SelectionOwner::own(const PasteboardContents& contents) {
    Command command{Command::Kind::Own, contents};
    run(command);
    return command.owned;
}

void X11SelectionOwner::clear() {
    Command command{Command::Kind::Clear};
    run(command);
}

std::optional<PasteboardContents> X11SelectionOwner::held() const {
    {
        std::lock_guard lock(mutex);
        if (!offered)
            return std::nullopt;
    }
    // The serving thread may not have seen yet that another client took the selection.
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    const bool owning = owner && owner->owner == window;
    std::free(owner);
    std::lock_guard lock(mutex);
    return owning ? offered : std::nullopt;
}

void X11SelectionOwner::notifyOnNextRead(std::function<void()> callback,
                                         std::optional<quint64> readerWindow) {
    std::lock_guard lock(mutex);
    onRead = std::move(callback);
    onReadBy = readerWindow ? std::optional(xcb_window_t(*readerWindow)) : std::nullopt;
}

void X11SelectionOwner::notifyOnAskBy(std::function<void()> callback, xcb_window_t readerWindow) {
    std::lock_guard lock(mutex);
    if (!offered)
        return;
    if (askedBy(readerWindow)) {
        callOnMainThread(std::move(callback));
        return;
    }
    onAsk = std::move(callback);
    onAskBy = readerWindow;
}

void X11SelectionOwner::run(Command& command) {
    std::unique_lock lock(mutex);
    if (!server.joinable() || xcb_connection_has_error(connection))
        return;
    commands.push_back(&command);
    // Wakes the serving thread from its wait for events.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = wake;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    answered.wait(lock, [&] { return command.done; });
}

void X11SelectionOwner::serve() {
    while (true) {
        xcb_generic_event_t* event = xcb_wait_for_event(connection);
        if (event) {
            handle(*event);
            std::free(event);
        }
        std::unique_lock lock(mutex);
        while (!commands.empty()) {
            Command* command = commands.front();
            commands.pop_front();
            if (command->kind == Command::Kind::Stop)
                stopping = true;
            if (event && !stopping) {
                lock.unlock();
                carryOut(*command);
                lock.lock();
            }
            command->done = true;
        }
        answered.notify_all();
        if (!event || stopping)
            return;
    }
}

void X11SelectionOwner::carryOut(Command& command) {
    const xcb_timestamp_t time = serverTime();
    switch (command.kind) {
    case Command::Kind::Own:
        takeOwnership(command, time);
        break;
    case Command::Kind::Clear: {
        {
            std::lock_guard lock(mutex);
            dropContents();
        }
        xcb_set_selection_owner(connection, XCB_WINDOW_NONE, clipboard, time);
        xcb_flush(connection);
        break;
    }
    case Command::Kind::HandOver:
        handOver(time);
        break;
    case Command::Kind::Stop:
        break;
    }
}

void X11SelectionOwner::takeOwnership(Command& command, xcb_timestamp_t time) {
    xcb_set_selection_owner(connection, window, clipboard, time);
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    command.owned = owner && owner->owner == window;
    std::free(owner);
    std::lock_guard lock(mutex);
    dropContents();
    if (command.owned) {
        offered = command.contents;
        ownedSince = time;
    }
}

void X11SelectionOwner::handOver(xcb_timestamp_t time) {
    {
        std::lock_guard lock(mutex);
        if (!offered)
            return;
    }
    xcb_get_selection_owner_reply_t* manager = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, clipboardManager), nullptr);
    const bool managed = manager && manager->owner != XCB_WINDOW_NONE;
    std::free(manager);
    if (!managed)
        return;
    xcb_convert_selection(connection, window, clipboardManager, saveTargets, saveTargets, time);
    xcb_flush(connection);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kHandOverTimeoutMs);
    while (!xcb_connection_has_error(connection)) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const EventPointer held(event, &std::free);
            const auto& saved = reinterpret_cast<const xcb_selection_notify_event_t&>(*event);
            if (typeOf(*event) == XCB_SELECTION_NOTIFY && saved.selection == clipboardManager)
                return;
            handle(*event);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        pollfd socket{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&socket, 1, int(left.count()));
    }
}

xcb_timestamp_t X11SelectionOwner::serverTime() {
    // Appending nothing changes nothing but still reports the change, stamped.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                        8, 0, nullptr);
    xcb_flush(connection);
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const EventPointer held(event, &std::free);
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(*event);
        if (typeOf(*event) == XCB_PROPERTY_NOTIFY && notify.window == window)
            return notify.time;
        handle(*event);
    }
    return XCB_CURRENT_TIME;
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
        std::lock_guard lock(mutex);
        // A clear older than our latest ownership belongs to an earlier one.
        if (lost.owner == window && lost.selection == clipboard && lost.time >= ownedSince)
            dropContents();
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
    std::optional<Offer> offer;
    {
        std::lock_guard lock(mutex);
        if (offered)
            offer = Offer{*offered, ownedSince, generation};
    }
    // Clients from before ICCCM name no property: the target is the property then.
    const xcb_atom_t property =
        request.property == XCB_ATOM_NONE ? request.target : request.property;
    bool given = false;
    if (offer) {
        given = request.target == multiple
                    ? convertMultiple(*offer, request.requestor, property)
                    : convert(*offer, request.requestor, property, request.target);
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = given ? property : xcb_atom_t(XCB_ATOM_NONE);
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(connection);
    if (offer)
        noteAnswered(offer->generation, request.requestor);
}

bool X11SelectionOwner::convert(const Offer& offer, xcb_window_t requestor, xcb_atom_t property,
                                xcb_atom_t target) {
    if (target == targets) {
        QList<QByteArray> names;
        for (const QString& type : offer.contents.types)
            names.append(type.toLatin1());
        if (!names.contains("TARGETS"))
            names.append("TARGETS");
        const std::vector<xcb_atom_t> list = atoms.atoms(names);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM,
                            32, list.size(), list.data());
        return true;
    }
    if (target == timestamp) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, property,
                            XCB_ATOM_INTEGER, 32, 1, &offer.since);
        return true;
    }
    const QByteArray name = atoms.name(target);
    const PasteboardRepresentation* representation =
        offer.contents.representation(QString::fromLatin1(name));
    if (!representation || !X11SelectionTargets::carriesContents(name))
        return false;
    send(*representation, offer.generation, requestor, property);
    return true;
}

bool X11SelectionOwner::convertMultiple(const Offer& offer, xcb_window_t requestor,
                                        xcb_atom_t property) {
    xcb_get_property_reply_t* pairs = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr);
    const EventPointer held(reinterpret_cast<xcb_generic_event_t*>(pairs), &std::free);
    if (!pairs || pairs->format != 32)
        return false;
    std::vector<xcb_atom_t> list(xcb_get_property_value_length(pairs) / sizeof(xcb_atom_t));
    std::memcpy(list.data(), xcb_get_property_value(pairs), list.size() * sizeof(xcb_atom_t));
    for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
        const bool given = list[i] != multiple && convert(offer, requestor, list[i + 1], list[i]);
        if (!given)
            list[i + 1] = XCB_ATOM_NONE;
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, property, atomPair, 32,
                        list.size(), list.data());
    return true;
}

void X11SelectionOwner::send(const PasteboardRepresentation& representation, quint64 ofGeneration,
                             xcb_window_t requestor, xcb_atom_t property) {
    const xcb_atom_t type = atoms.atom(representation.dataType.toLatin1());
    const auto format = uint8_t(representation.unitBits);
    const QByteArray& data = representation.data;
    if (data.size() <= kIncrementSize) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, property, type, format,
                            data.size() / (format / 8), data.constData());
        reportRead(ofGeneration, requestor);
        return;
    }
    // The requestor deletes the announcement to ask for the first piece.
    watch(requestor, true);
    const auto announced = quint32(data.size());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, property, incremental, 32, 1,
                        &announced);
    transfers.push_back({requestor, property, type, format, data, 0, ofGeneration});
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
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, transfer->requestor, transfer->property,
                        transfer->type, transfer->format, piece.size() / (transfer->format / 8),
                        piece.constData());
    transfer->sent += piece.size();
    if (piece.isEmpty()) {
        const Transfer done = *transfer;
        transfers.erase(transfer);
        if (std::none_of(transfers.begin(), transfers.end(),
                         [&](const Transfer& t) { return t.requestor == done.requestor; }))
            watch(done.requestor, false);
        reportRead(done.generation, done.requestor);
    }
    xcb_flush(connection);
}

void X11SelectionOwner::forgetTransfers(xcb_window_t requestor) {
    std::erase_if(transfers, [&](const Transfer& t) { return t.requestor == requestor; });
}

void X11SelectionOwner::watch(xcb_window_t requestor, bool watched) {
    const uint32_t eventMask =
        watched ? XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY : 0;
    xcb_change_window_attributes(connection, requestor, XCB_CW_EVENT_MASK, &eventMask);
}

bool X11SelectionOwner::sameApplication(xcb_window_t first, xcb_window_t second) const {
    const uint32_t mask = xcb_get_setup(connection)->resource_id_mask;
    if ((first & ~mask) == (second & ~mask))
        return true;
    // Some applications read the clipboard on a connection of their own (Alacritty,
    // LibreOffice): the same process counts.
    const std::optional<uint32_t> firstProcess = processOf(first & ~mask);
    return firstProcess && firstProcess == processOf(second & ~mask);
}

std::optional<uint32_t> X11SelectionOwner::processOf(uint32_t clientBase) const {
    const auto known = processByClient.find(clientBase);
    if (known != processByClient.end())
        return known->second;
    // The question has the shape of an answer's client part: which client, which of its ids.
    xcb_res_client_id_value_t asked{};
    [[maybe_unused]] auto& [question, noValues] = asked;
    question = {clientBase, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    xcb_res_query_client_ids_reply_t* reply = xcb_res_query_client_ids_reply(
        connection, xcb_res_query_client_ids(connection, 1, &question), nullptr);
    std::optional<uint32_t> process;
    if (reply) {
        for (auto ids = xcb_res_query_client_ids_ids_iterator(reply); ids.rem;
             xcb_res_client_id_value_next(&ids)) {
            [[maybe_unused]] const auto& [answered, valueCount] = *ids.data;
            if ((answered.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                xcb_res_client_id_value_value_length(ids.data) >= 1)
                process = *xcb_res_client_id_value_value(ids.data);
        }
    }
    std::free(reply);
    processByClient.emplace(clientBase, process);
    return process;
}

void X11SelectionOwner::reportRead(quint64 ofGeneration, xcb_window_t requestor) {
    std::function<void()> callback;
    {
        std::lock_guard lock(mutex);
        if (ofGeneration != generation || !onRead)
            return;
        if (onReadBy && !sameApplication(*onReadBy, requestor))
            return;
        callback = std::exchange(onRead, {});
    }
    // Once the answer has gone out.
    callOnMainThread(std::move(callback));
}

void X11SelectionOwner::callOnMainThread(std::function<void()> callback) {
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, std::move(callback), Qt::QueuedConnection);
}

// Once the server has taken our answer, the requestor gets it before any input made later.
void X11SelectionOwner::noteAnswered(quint64 ofGeneration, xcb_window_t requestor) {
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    std::lock_guard lock(mutex);
    if (ofGeneration != generation || askedBy(requestor))
        return;
    answeredRequestors.push_back(requestor);
    if (onAsk && sameApplication(onAskBy, requestor))
        callOnMainThread(std::exchange(onAsk, {}));
}

bool X11SelectionOwner::askedBy(xcb_window_t readerWindow) const {
    return std::any_of(
        answeredRequestors.begin(), answeredRequestors.end(),
        [&](xcb_window_t requestor) { return sameApplication(readerWindow, requestor); });
}

void X11SelectionOwner::dropContents() {
    ++generation;
    // Client slots are reused once a client goes: what was learnt holds for one offer only.
    processByClient.clear();
    answeredRequestors.clear();
    onAsk = {};
    onRead = {};
    onReadBy.reset();
    offered.reset();
}
