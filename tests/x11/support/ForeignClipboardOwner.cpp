#include "ForeignClipboardOwner.h"

#include "ExternalCommand.h"

#include <QDeadlineTimer>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

ExternalCommand::Result readClipboard(const QStringList& extraArguments) {
    return ExternalCommand::run(QStringLiteral("xclip"),
                                QStringList{QStringLiteral("-selection"),
                                            QStringLiteral("clipboard"), QStringLiteral("-o")} +
                                    extraArguments);
}

// Whoever holds the clipboard lets go: a new owner is then known to hold it as soon as its
// type is offered, never mistaken for an earlier owner offering the same type.
bool clearClipboard() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool cleared = false;
    if (!xcb_connection_has_error(connection)) {
        const char name[] = "CLIPBOARD";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        if (atom) {
            xcb_set_selection_owner(connection, XCB_WINDOW_NONE, atom->atom, XCB_CURRENT_TIME);
            // A round trip: the server has taken the request once it answers.
            xcb_get_input_focus_reply_t* done =
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
            cleared = done != nullptr;
            std::free(done);
        }
        std::free(atom);
    }
    xcb_disconnect(connection);
    return cleared;
}

} // namespace

ForeignClipboardOwner::~ForeignClipboardOwner() {
    end();
}

void ForeignClipboardOwner::end() {
    if (ownsClipboard()) {
        process.kill();
        process.waitForFinished();
    }
}

bool ForeignClipboardOwner::take(const QString& type, const QByteArray& data) {
    // A new copy replaces this owner's earlier one.
    end();
    if (!clearClipboard())
        return false;
    process.start(QStringLiteral("xclip"),
                  {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                   type, QStringLiteral("-quiet"), QStringLiteral("-i")});
    if (!process.waitForStarted())
        return false;
    process.write(data);
    process.closeWriteChannel();
    return waitUntilOffered(type.toUtf8());
}

bool ForeignClipboardOwner::takeAsQtApplication(const QString& text,
                                                const QMap<QString, QByteArray>& extraTypes) {
    QStringList arguments{text};
    for (auto it = extraTypes.begin(); it != extraTypes.end(); ++it)
        arguments << it.key() + '=' + QString::fromUtf8(it.value());
    end();
    if (!clearClipboard())
        return false;
    process.start(QStringLiteral(MQ_BINARY_DIR "/bin/mq_clipboard_holder"), arguments);
    return process.waitForStarted() &&
           waitUntilOffered(extraTypes.isEmpty() ? QByteArray("UTF8_STRING")
                                                 : extraTypes.lastKey().toUtf8());
}

bool ForeignClipboardOwner::waitUntilOffered(const QByteArray& target) {
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (targets().contains(target))
            return true;
        QTest::qWait(20);
    }
    return false;
}

std::optional<QByteArray> ForeignClipboardOwner::readText() {
    const ExternalCommand::Result read = readClipboard({});
    if (!read.succeeded)
        return std::nullopt;
    return read.output;
}

QList<QByteArray> ForeignClipboardOwner::targets() {
    const ExternalCommand::Result read =
        readClipboard({QStringLiteral("-t"), QStringLiteral("TARGETS")});
    if (!read.succeeded)
        return {};
    QList<QByteArray> names = read.output.split('\n');
    names.removeAll(QByteArray());
    return names;
}

ForeignClipboardOwner::Offer ForeignClipboardOwner::offer() {
    static const QList<QByteArray> descriptive{"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS"};
    Offer offer;
    offer.targets = targets();
    for (const QByteArray& target : offer.targets) {
        if (descriptive.contains(target))
            continue;
        const ExternalCommand::Result read =
            readClipboard({QStringLiteral("-t"), QString::fromLatin1(target)});
        offer.data.insert(target, read.succeeded ? read.output : QByteArray("(refused)"));
    }
    return offer;
}
