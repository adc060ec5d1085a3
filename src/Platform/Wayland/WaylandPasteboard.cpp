#include "WaylandPasteboard.h"

#include "Platform/Wayland/WaylandDataControlClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// What toolkits ask for text (GTK and Qt the MIME types, X clients through Xwayland's bridge
// UTF8_STRING and TEXT), each with the UTF-8 bytes.
const QStringList kTextTypes{QStringLiteral("text/plain;charset=utf-8"),
                             QStringLiteral("text/plain"), QStringLiteral("UTF8_STRING"),
                             QStringLiteral("TEXT")};
// Text is read back right after our own write, which we serve without a reply to wait for;
// another owner gets as long as for any reading.
constexpr qsizetype kStringLimit = 1024 * 1024;
constexpr std::chrono::milliseconds kStringBudget{WaylandDataControlClipboard::answerTimeoutMs};

} // namespace

WaylandPasteboard::WaylandPasteboard(std::unique_ptr<WaylandDataControlClipboard> dataControl)
    : dataControl(std::move(dataControl)) {}

WaylandPasteboard::~WaylandPasteboard() = default;

std::optional<QString> WaylandPasteboard::string() const {
    if (!dataControl)
        return QtPasteboard::string();
    const Read read = dataControl->contents(kStringLimit, QDeadlineTimer(kStringBudget));
    if (!read.isSuccess())
        return std::nullopt;
    for (const QString& type : kTextTypes) {
        if (const PasteboardRepresentation* text = read.value().representation(type))
            return QString::fromUtf8(text->data);
    }
    return std::nullopt;
}

// Through Qt's connection, a clear would reach the compositor after a data-control write made
// later, and wipe it.
void WaylandPasteboard::clearContents() {
    if (dataControl)
        dataControl->setContents({});
    else
        QtPasteboard::clearContents();
}

bool WaylandPasteboard::writeItem(const QString& text,
                                  const QMap<QString, QByteArray>& extraTypes) {
    if (!dataControl)
        return QtPasteboard::writeItem(text, extraTypes);
    PasteboardContents item;
    for (const QString& type : kTextTypes) {
        item.types.append(type);
        item.representations.append({type, text.toUtf8(), type});
    }
    for (auto extra = extraTypes.begin(); extra != extraTypes.end(); ++extra) {
        item.types.append(extra.key());
        item.representations.append({extra.key(), extra.value(), extra.key()});
    }
    return dataControl->setContents(item) && dataControl->servesSelection();
}

// Data we offer through Qt is served by this thread's event loop: Qt reads it without asking
// the compositor, where a read through data control would wait for ourselves.
Result<PasteboardContents, PasteboardReadError> WaylandPasteboard::contents(qsizetype byteLimit) {
    return contentsWithin(byteLimit, std::chrono::milliseconds::max());
}

Pasteboard::Read WaylandPasteboard::contentsWithin(qsizetype byteLimit,
                                                   std::chrono::milliseconds budget) {
    if (!dataControl || ownedThroughQt())
        return QtPasteboard::contents(byteLimit);
    return dataControl->contents(byteLimit, QDeadlineTimer(budget));
}

// Without data control the compositor takes a write only from the window with the keyboard
// focus, and says nothing when it drops one: a write without the focus is not made.
bool WaylandPasteboard::setContents(const PasteboardContents& contents) {
    if (dataControl)
        return dataControl->setContents(contents);
    return QGuiApplication::focusWindow() && QtPasteboard::setContents(contents);
}

void WaylandPasteboard::notifyOnNextRead(std::function<void()> callback, std::optional<quint64>) {
    if (dataControl)
        dataControl->notifyOnNextRead(std::move(callback));
}

// The compositor hands the new offer to the focused client as it takes it, before any key we
// send after the write: the client has its look by then.
void WaylandPasteboard::notifyOnAskBy(std::function<void()> callback, quint64) {
    if (dataControl)
        callback();
}

bool WaylandPasteboard::ownedThroughQt() const {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           QGuiApplication::clipboard()->ownsClipboard();
}
